#include "app/ui/players/NotchPlayerController.h"

#include "app/store/AppStore.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/players/NowPlayingLine.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

namespace qf {

NotchPlayerController::NotchPlayerController(AppStore& store, QObject* parent)
    : QObject(parent),
      panel_(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      line_(new QLabel(&panel_))
{
    panel_.setAttribute(Qt::WA_ShowWithoutActivating);
    panel_.setWindowTitle(QStringLiteral("Notch Player"));
    panel_.resize(width, height);
    Theme::paintWindow(panel_, Qt::black);
    line_->setTextFormat(Qt::PlainText);
    line_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(&panel_);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(line_);
    line_->setText(NowPlayingLine::text(store.state().playback));
    screenObserver = connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &NotchPlayerController::place);
    place();
}

void NotchPlayerController::place()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect bounds = screen->geometry();
        panel_.move(bounds.center().x() - width / 2, bounds.top());
    }
}

void NotchPlayerController::playbackChanged(const PlaybackState& state)
{
    line_->setText(NowPlayingLine::text(state));
    if (state.current && !panel_.isVisible()) {
        panel_.show();
    } else if (!state.current && panel_.isVisible()) {
        panel_.hide();
    }
}

} // namespace qf
