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
    : QObject(parent), store_(store), uiStore_(store), panel_(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      line_(new QLabel(&panel_)), frame_(panel_, QStringLiteral("MiniPlayer"))
{
    panel_.setWindowTitle(QStringLiteral("Mini Player"));
    panel_.resize(width, height);
    Theme::paintWindow(panel_, Theme::raised());
    line_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(&panel_);
    layout->addWidget(line_);
    auto* loadSkin = new QAction(QStringLiteral("Load Winamp Skin…"), &panel_);
    connect(loadSkin, &QAction::triggered, this, [] { SkinLibrary::shared().choose(); });
    panel_.addAction(loadSkin);
    panel_.setContextMenuPolicy(Qt::ActionsContextMenu);
    SkinLibrary::shared().onChange = [self = QPointer<MiniPlayerController>(this)] {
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
    SkinLibrary::shared().restore();
}

void MiniPlayerController::refresh()
{
    line_->setText(NowPlayingLine::text(store_.state().playback));
    const auto& skin = SkinLibrary::shared().current();
    if (skin && skinned_) {
        skinned_->setSkin(skin);
        showFace(skinned_);
    } else if (skin) {
        showFace(new SkinnedPlayerView(skin, uiStore_, SkinLibrary::shared(), &panel_));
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
    if (panel_.windowFlags().testFlag(Qt::FramelessWindowHint) != (skinned != nullptr)) {
        panel_.setWindowFlag(Qt::FramelessWindowHint, skinned != nullptr);
    }
    const QSize size = skinned ? QSize(SkinnedPlayerView::width, SkinnedPlayerView::height) : QSize(width, height);
    if (panel_.size() != size) {
        // The bottom-left corner stays where it was, as far as the screen allows.
        const QRect frame = panel_.geometry();
        QRect placed(QPoint(frame.left(), frame.bottom() + 1 - size.height()), size);
        if (const QScreen* screen = panel_.screen()) {
            const QRect visible = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), visible.left(),
                                       std::max(visible.left(), visible.right() + 1 - size.width())));
            placed.moveTop(
                std::clamp(placed.top(), visible.top(), std::max(visible.top(), visible.bottom() + 1 - size.height())));
        }
        panel_.setGeometry(placed);
    }
    line_->setVisible(!skinned);
    if (skinned) {
        skinned->setGeometry(0, 0, size.width(), size.height());
        skinned->show();
    }
    if (skinned && !skinned->mask().isEmpty()) {
        panel_.setMask(skinned->mask());
    } else {
        panel_.clearMask();
    }
    skinned_ = skinned;
    if (wasVisible && !panel_.isVisible()) {
        panel_.show();
    }
}

} // namespace qf
