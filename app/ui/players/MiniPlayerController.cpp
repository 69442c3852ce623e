#include "app/ui/players/MiniPlayerController.h"

#include "app/skin/SkinLibrary.h"
#include "app/skin/SkinnedPlayerView.h"
#include "app/store/AppStore.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/players/MiniPlayerView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>

#include <algorithm>

namespace qf {

MiniPlayerController::MiniPlayerController(AppStore& store, QObject* parent)
    : MiniPlayerController(store, SkinLibrary::shared(), parent)
{}

MiniPlayerController::MiniPlayerController(AppStore& store, SkinLibrary& skins, QObject* parent)
    : QObject(parent), skins_(skins), uiStore_(store),
      panel_(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      faces_(new QStackedLayout(&panel_)), plain_(new MiniPlayerView(uiStore_, skins_, &panel_)),
      frame_(panel_, QStringLiteral("MiniPlayer"))
{
    panel_.setWindowTitle(QStringLiteral("Mini Player"));
    panel_.setAttribute(Qt::WA_ShowWithoutActivating);
    panel_.setAttribute(Qt::WA_QuitOnClose, false);
    panel_.resize(width, height);
    Theme::paintWindow(panel_, Theme::canvas());
    faces_->setContentsMargins(0, 0, 0, 0);
    faces_->addWidget(plain_);
    skins_.onChange = [self = QPointer<MiniPlayerController>(this)] {
        if (self) {
            self->refresh();
        }
    };
    store.playbackObservers.push_back([self = QPointer<MiniPlayerController>(this)](const PlaybackState&) {
        if (self && self->skinned_) {
            self->skinned_->playbackChanged();
        }
    });
    refresh();
}

void MiniPlayerController::toggle()
{
    if (panel_.isVisible()) {
        panel_.hide();
        return;
    }
    if (!frame_.restore()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Placed by its bottom-left corner before the face picks the size, which keeps that corner.
            const QRect visible = screen->availableGeometry();
            panel_.setGeometry(QRect(QPoint(visible.x() + visible.width() - defaultRightInset,
                                            visible.top() + defaultTopInset - panel_.height()),
                                     panel_.size()));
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
    const auto& skin = skins_.current();
    if (skin && skinned_) {
        skinned_->setSkin(skin);
        showFace(skinned_);
    } else if (skin) {
        auto* skinned = new SkinnedPlayerView(skin, uiStore_, skins_, &panel_);
        faces_->addWidget(skinned);
        showFace(skinned);
    } else if (skinned_) {
        // Not at once: the plain style may have been chosen from the view's own menu, still open.
        // Out of the layout first, so its fixed size no longer holds the panel open.
        SkinnedPlayerView* leaving = skinned_;
        faces_->removeWidget(leaving);
        leaving->hide();
        leaving->deleteLater();
        showFace(nullptr);
    } else {
        showFace(nullptr);
    }
}

void MiniPlayerController::showFace(SkinnedPlayerView* skinned)
{
    const bool wasVisible = panel_.isVisible();
    // Taken before the style changes: the window's outer corner is what the user placed. A frameless
    // face has no frame, whatever margins the window system last reported for the window.
    const QRect frame =
        panel_.windowFlags().testFlag(Qt::FramelessWindowHint) ? panel_.geometry() : panel_.frameGeometry();
    if (panel_.windowFlags().testFlag(Qt::FramelessWindowHint) != (skinned != nullptr)) {
        panel_.setWindowFlag(Qt::FramelessWindowHint, skinned != nullptr);
    }
    const QSize size = skinned ? QSize(SkinnedPlayerView::width, SkinnedPlayerView::height) : QSize(width, height);
    faces_->setCurrentWidget(skinned ? static_cast<QWidget*>(skinned) : plain_);
    if (panel_.size() != size) {
        // The bottom-left corner stays where it was, as far as the screen allows: a face grown
        // from near an edge moves back inside the available area. Placed as content, since the
        // new face's frame is not known until the window system has drawn it.
        QPoint origin(frame.left(), frame.bottom() + 1 - size.height());
        if (const QScreen* screen = panel_.screen()) {
            const QRect visible = screen->availableGeometry();
            origin.setX(
                std::clamp(origin.x(), visible.left(), std::max(visible.left(), visible.right() + 1 - size.width())));
            origin.setY(
                std::clamp(origin.y(), visible.top(), std::max(visible.top(), visible.bottom() + 1 - size.height())));
        }
        panel_.setGeometry(QRect(origin, size));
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
