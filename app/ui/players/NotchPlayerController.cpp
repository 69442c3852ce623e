/*
 * Measures the screens, picks one through NotchGeometry, and sizes and moves the panel onto it,
 * then shows or hides the panel by the playback state. The constructor wires the panel's progress
 * into the view and the view's click out as showMainRequested, then places once. Every
 * ScreenChanges::changed places again through the kept connection. place ends by calling
 * playbackChanged, so a new placement also brings the panel's visibility up to date.
 */
#include "app/ui/players/NotchPlayerController.h"

#include "app/ui/frame/UiStore.h"
#include "app/ui/players/NotchPlayerView.h"
#include "platform/desktop/WorkspaceWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace qf {
namespace {

// The screens in the system's order, the primary one first. None of them has a camera housing.
std::vector<NotchGeometry::Screen> measuredScreens()
{
    std::vector<NotchGeometry::Screen> measured;
    QList<QScreen*> screens = QGuiApplication::screens();
    // Moving the primary screen to the front makes chosenScreen's fallback, the first screen, the
    // primary one.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen* screen : screens) {
        measured.push_back({screen->geometry(), screen->availableGeometry(), 0, std::nullopt, std::nullopt});
    }
    return measured;
}

} // namespace

NotchPlayerController::NotchPlayerController(UiStore& store, QObject* parent)
    : QObject(parent), store_(store), panel_(model_), view_(new NotchPlayerView(store, model_, &panel_))
{
    auto* content = new QVBoxLayout(&panel_);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(view_);
    connect(&panel_, &NotchHostView::progressChanged, view_, &NotchPlayerView::setProgress);
    connect(view_, &NotchPlayerView::showMainRequested, this, &NotchPlayerController::showMainRequested);
    screenObserver = connect(&screens_, &ScreenChanges::changed, this, &NotchPlayerController::place);
    place();
}

void NotchPlayerController::place()
{
    const std::vector<NotchGeometry::Screen> screens = measuredScreens();
    const std::optional<std::size_t> chosen = NotchGeometry::chosenScreen(screens);
    // With no screens there is nothing to place on, and the panel keeps its last size and
    // position.
    if (!chosen) {
        return;
    }
    const NotchGeometry::Screen& screen = screens[*chosen];
    model_.setGeometry(NotchGeometry::measure(screen));
    const QRect frame = NotchGeometry::panelFrame(screen);
    panel_.setFixedSize(frame.size());
    panel_.move(frame.topLeft());
    playbackChanged(store_.state().playback);
}

void NotchPlayerController::playbackChanged(const PlaybackState& state)
{
    if (state.current) {
        if (!panel_.isVisible()) {
            // On every workspace, asked again each time: a window manager forgets it when the
            // panel is hidden.
            panel_.winId();
            WorkspaceWindows::showOnEvery(*panel_.windowHandle());
            panel_.show();
            WorkspaceWindows::showOnEvery(*panel_.windowHandle());
        }
    } else if (panel_.isVisible()) {
        // The card is closed in the model before hiding, so the hidden panel settles at the
        // collapsed shape and shows that way next time.
        model_.setExpanded(false);
        panel_.hide();
    }
}

} // namespace qf
