#include "app/ui/players/MiniPlayerController.h"

#include "app/skin/SkinLibrary.h"
#include "app/skin/SkinnedPlayerView.h"
#include "app/store/AppStore.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/players/MiniPlayerView.h"
#include "platform/desktop/WorkspaceWindows.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>

namespace qf {

namespace {

QString frameKey()
{
    return QStringLiteral("WindowFrames/MiniPlayer");
}

} // namespace

MiniPlayerController::MiniPlayerController(AppStore& store, QObject* parent)
    : MiniPlayerController(store, SkinLibrary::shared(), parent)
{}

MiniPlayerController::MiniPlayerController(AppStore& store, SkinLibrary& skins, QObject* parent)
    : QObject(parent), skins_(skins), uiStore_(store),
      panel_(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      faces_(new QStackedLayout(&panel_)), plain_(new MiniPlayerView(uiStore_, skins_, &panel_))
{
    panel_.setWindowTitle(QStringLiteral("Mini Player"));
    panel_.setAttribute(Qt::WA_ShowWithoutActivating);
    panel_.setAttribute(Qt::WA_QuitOnClose, false);
    panel_.setFixedSize(width, height);
    panel_.installEventFilter(this);
    panel_.winId();
    WorkspaceWindows::showOnEvery(*panel_.windowHandle());
    Theme::paintWindow(panel_, Theme::canvas());
    faces_->setContentsMargins(0, 0, 0, 0);
    faces_->addWidget(plain_);
    connect(plain_, &MiniPlayerView::showMainRequested, this, &MiniPlayerController::showMainRequested);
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
    if (!restoreFrame()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Placed by its bottom-left corner before the face picks the size, which keeps that corner.
            const QRect visible = screen->availableGeometry();
            panel_.setGeometry(QRect(QPoint(visible.x() + visible.width() - defaultRightInset,
                                            visible.top() + defaultTopInset - panel_.height()),
                                     panel_.size()));
        }
    }
    refresh();
    // Asked again at each showing: a window manager forgets it while the panel is hidden.
    WorkspaceWindows::showOnEvery(*panel_.windowHandle());
    panel_.show();
    panel_.raise();
    WorkspaceWindows::showOnEvery(*panel_.windowHandle());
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
        connect(skinned, &SkinnedPlayerView::showMainRequested, this, &MiniPlayerController::showMainRequested);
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
    // Both faces are frameless, so the panel's geometry is the corner the user placed.
    const QRect frame = panel_.geometry();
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
        panel_.setFixedSize(size);
        panel_.setGeometry(QRect(origin, size));
        // The new face's frame is kept even while the panel is hidden.
        saveFrame();
    }
    const QRegion shape = skinned ? skinned->mask() : QRegion();
    if (panel_.mask() != shape) {
        panel_.setMask(shape);
    }
    skinned_ = skinned;
}

std::optional<QRect> MiniPlayerController::savedFrame()
{
    const QVariant saved = QSettings().value(frameKey());
    if (saved.typeId() != QMetaType::QRect || !saved.toRect().isValid()) {
        return std::nullopt;
    }
    return saved.toRect();
}

bool MiniPlayerController::restoreFrame()
{
    const std::optional<QRect> saved = savedFrame();
    if (!saved) {
        return false;
    }
    // The corner the user placed, with the size of the face shown now, on the screen that holds
    // most of it (or the main one) and inside that screen's available area.
    QRect frame(QPoint(saved->left(), saved->bottom() + 1 - panel_.height()), panel_.size());
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        const QRect visible = screen->availableGeometry();
        frame.moveLeft(
            std::clamp(frame.left(), visible.left(), std::max(visible.left(), visible.right() + 1 - frame.width())));
        frame.moveTop(
            std::clamp(frame.top(), visible.top(), std::max(visible.top(), visible.bottom() + 1 - frame.height())));
    }
    panel_.move(frame.topLeft());
    return true;
}

void MiniPlayerController::saveFrame()
{
    QSettings().setValue(frameKey(), panel_.geometry());
}

bool MiniPlayerController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Hiding (the skin's own close box too) keeps where it was; moves count only while shown.
    if (watched == &panel_ && (type == QEvent::Hide || (panel_.isVisible() && type == QEvent::Move))) {
        saveFrame();
    }
    if (watched == &panel_ && type == QEvent::Close) {
        // Told once the panel has gone, so that what is left on screen is known.
        QTimer::singleShot(0, this, &MiniPlayerController::closed);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qf
