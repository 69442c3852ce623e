#include "app/ui/players/MiniPlayerController.h"

#include "app/skin/SkinLibrary.h"
#include "app/skin/SkinnedPlayerView.h"
#include "app/store/AppStore.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/players/NowPlayingLine.h"

#include <QAction>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {
namespace {

constexpr int screenMargin = 24;

} // namespace

MiniPlayerController::MiniPlayerController(AppStore& store, QObject* parent)
    : MiniPlayerController(store, SkinLibrary::shared(), parent)
{}

MiniPlayerController::MiniPlayerController(AppStore& store, SkinLibrary& skins, QObject* parent)
    : QObject(parent), store_(store), skins_(skins), uiStore_(store),
      panel_(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), line_(new QLabel(&panel_)),
      frame_(panel_, QStringLiteral("MiniPlayer"))
{
    panel_.setWindowTitle(QStringLiteral("Mini Player"));
    panel_.resize(width, height);
    Theme::paintWindow(panel_, Theme::raised());
    line_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(&panel_);
    layout->addWidget(line_);
    auto* loadSkin = new QAction(QStringLiteral("Load Winamp Skin…"), &panel_);
    connect(loadSkin, &QAction::triggered, this, [this] { skins_.choose(); });
    panel_.addAction(loadSkin);
    panel_.setContextMenuPolicy(Qt::ActionsContextMenu);
    skins_.onChange = [self = QPointer<MiniPlayerController>(this)] {
        if (self) {
            self->refresh();
        }
    };
}

void MiniPlayerController::toggle()
{
    if (panel_.isVisible()) {
        panel_.hide();
        return;
    }
    if (!frame_.restore()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect visible = screen->availableGeometry();
            panel_.move(visible.right() - width - screenMargin, visible.top() + screenMargin);
        }
    }
    refresh();
    panel_.show();
    panel_.raise();
    // A kept skin turns up through the library's change callback.
    skins_.restore();
}

void MiniPlayerController::refresh()
{
    line_->setText(NowPlayingLine::text(store_.state().playback));
    const auto& skin = skins_.current();
    if (skin && skinned_) {
        skinned_->setSkin(skin);
        showFace(skinned_);
    } else if (skin) {
        showFace(new SkinnedPlayerView(skin, uiStore_, skins_, &panel_));
    } else if (skinned_) {
        // Not at once: the plain style may have been chosen from the view's own menu, still open.
        skinned_->hide();
        skinned_->deleteLater();
        showFace(nullptr);
    }
}

void MiniPlayerController::showFace(SkinnedPlayerView* skinned)
{
    const bool wasVisible = panel_.isVisible();
    // Taken before the style changes: the window's outer corner is what the user placed.
    const QRect frame = panel_.frameGeometry();
    if (panel_.windowFlags().testFlag(Qt::FramelessWindowHint) != (skinned != nullptr)) {
        panel_.setWindowFlag(Qt::FramelessWindowHint, skinned != nullptr);
    }
    const QSize size = skinned ? QSize(SkinnedPlayerView::width, SkinnedPlayerView::height) : QSize(width, height);
    if (panel_.size() != size) {
        // The bottom-left corner stays where it was, as far as the screen allows.
        QPoint origin(frame.left(), frame.bottom() + 1 - size.height());
        if (const QScreen* screen = panel_.screen()) {
            const QRect visible = screen->availableGeometry();
            origin.setX(
                std::clamp(origin.x(), visible.left(), std::max(visible.left(), visible.right() + 1 - size.width())));
            origin.setY(
                std::clamp(origin.y(), visible.top(), std::max(visible.top(), visible.bottom() + 1 - size.height())));
        }
        panel_.resize(size);
        panel_.move(origin);
    }
    line_->setVisible(!skinned);
    if (skinned) {
        skinned->setGeometry(0, 0, size.width(), size.height());
        skinned->show();
    }
    const QRegion shape = skinned ? skinned->mask() : QRegion();
    if (panel_.mask() != shape) {
        panel_.setMask(shape);
    }
    skinned_ = skinned;
    if (wasVisible && !panel_.isVisible()) {
        panel_.show();
    }
}

} // namespace qf
