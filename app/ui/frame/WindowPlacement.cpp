#include "app/ui/frame/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qf {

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
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    return frame;
}

void WindowPlacement::fitOnScreen(QWidget& window, bool centred)
{
    const QRect frame = window.frameGeometry();
    const QScreen* screen = centred ? nullptr : QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect placed = frame;
    if (centred) {
        placed.moveCenter(available.center());
    }
    placed = fitted(placed, available);
    // The decorations the window system adds stay outside the fitted frame.
    const QSize decorations = frame.size() - window.geometry().size();
    window.setMinimumSize(window.minimumSize().boundedTo(placed.size() - decorations));
    window.resize(placed.size() - decorations);
    window.move(placed.topLeft());
}

} // namespace qf
