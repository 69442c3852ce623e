/*
 * Computes where a new window's frame and client area go so that the whole frame fits one screen's
 * available area. placement grows the client size by the expected decorations, positions or
 * centres that frame, fits it with fitted and shrinks it back to a client size. fitOnScreen
 * applies that before the window is shown, then leaves a FitOnceFramed filter that runs the same
 * computation once with the decorations the window manager really drew, and then removes itself.
 */
#include "app/ui/frame/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qf {
namespace {

// The available area of the screen at the point, else of the main screen.
QRect availableAround(std::optional<QPoint> point)
{
    // screenAt gives null for a point on no screen, which falls back to the main screen.
    const QScreen* screen = point ? QGuiApplication::screenAt(*point) : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // Without any screen the area is empty, which fitted treats as no limit.
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void apply(QWidget& window, const WindowPlacement::Placement& placement)
{
    // Lowering the minimum size first keeps it from holding the window larger than the fitted
    // client size.
    window.setMinimumSize(window.minimumSize().boundedTo(placement.clientSize));
    window.resize(placement.clientSize);
    // A window's position is its frame's, before it is shown as after.
    window.move(placement.framePosition);
}

// Fits the window again once the window manager has framed it: the decorations expected before
// it was shown may differ from those it got (or be unknown, the first time).
class FitOnceFramed : public QObject {
public:
    // Parented to the window, so it is deleted with it if the window goes before it has been
    // framed.
    explicit FitOnceFramed(QWidget& window) : QObject(&window), window_(window) { window_.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched != &window_ || !window_.isVisible() || (type != QEvent::Move && type != QEvent::Resize)) {
            return false;
        }
        const QRect frame = window_.frameGeometry();
        const QRect client = window_.geometry();
        // Equal frame and client geometry means no decorations yet, so it waits for a later move
        // or resize.
        if (frame == client) {
            return false;
        }
        const WindowPlacement::Placement placement =
            WindowPlacement::placement(client.size(), WindowPlacement::decorations(frame, client), frame.topLeft(),
                                       availableAround(frame.center()));
        // Removed before apply, so the move and resize that apply causes do not run this filter
        // again.
        window_.removeEventFilter(this);
        deleteLater();
        // Re-applies only when the real decorations give a different result from where the window
        // already is.
        if (placement != WindowPlacement::Placement{frame.topLeft(), client.size()}) {
            apply(window_, placement);
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace

QMargins WindowPlacement::decorations(QRect frame, QRect client)
{
    // Example: frame (259,240) 902x625 around client (260,260) 900x600 gives left 1, top 20, right
    // 1160-1159 = 1, bottom 864-859 = 5.
    if (!frame.contains(client)) {
        return {};
    }
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void WindowPlacement::centre(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

QRect WindowPlacement::fitted(QRect frame, QRect available)
{
    if (available.isEmpty()) {
        return frame;
    }
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    // right() is left + width - 1, hence the +1; e.g. a 400-wide frame at x 1800 in a 1920-wide
    // area from 0 moves to x 1520.
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    return frame;
}

WindowPlacement::Placement WindowPlacement::placement(QSize clientSize, QMargins decorations,
                                                      std::optional<QPoint> framePosition, QRect available)
{
    // The frame's size is the client's grown by the decorations; its position starts at the origin
    // when there is neither a position nor an area.
    QRect frame(QPoint(), clientSize.grownBy(decorations));
    if (framePosition) {
        frame.moveTopLeft(*framePosition);
    } else if (!available.isEmpty()) {
        frame.moveCenter(available.center());
    }
    frame = fitted(frame, available);
    // expandedTo keeps the client at least 1x1 when the decorations take all of a small area.
    return {frame.topLeft(), frame.size().shrunkBy(decorations).expandedTo(QSize(1, 1))};
}

void WindowPlacement::fitOnScreen(QWidget& window, std::optional<QPoint> framePosition, QMargins decorations)
{
    std::optional<QPoint> centre;
    if (framePosition) {
        // The screen is chosen by the centre of a client-sized rectangle at the frame position.
        centre = QRect(*framePosition, window.size()).center();
    }
    const QRect available = availableAround(centre);
    apply(window, placement(window.size(), decorations, framePosition, available));
    // Owned by the window; it deletes itself after its one refit.
    new FitOnceFramed(window);
}

} // namespace qf
