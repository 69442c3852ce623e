/*
 * Tracks whether the user last pressed the mouse in a widget's window, by filtering every event
 * the application delivers. A press in any window that is not a popup or tooltip sets the flag to
 * whether that window is the widget's own. Focus moving to any such window, or the application
 * ceasing to be active, clears it. setPressed emits changed only when the flag flips, and isInUse
 * also counts the window being active.
 */
#include "app/ui/frame/WindowInUse.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QWidget>
#include <QWindow>

namespace qf {

namespace {

bool isPopup(Qt::WindowType type)
{
    return type == Qt::Popup || type == Qt::ToolTip;
}

// The window a press or a keyboard focus lands in, or null for popups and whatever is no window.
const QWindow* usedWindow(const QObject* target)
{
    const QWindow* window = nullptr;
    if (target->isWindowType())
        window = static_cast<const QWindow*>(target);
    else if (target->isWidgetType())
        window = static_cast<const QWidget*>(target)->window()->windowHandle();
    // A widget's top-level window may have no native handle yet, which also yields null here.
    return window && !isPopup(window->type()) ? window : nullptr;
}

} // namespace

WindowInUse::WindowInUse(QWidget& widget) : QObject(&widget), widget_(widget)
{
    qApp->installEventFilter(this);
    // Clearing on focus to the widget's own window loses nothing, since isInUse then holds through
    // isActiveWindow.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus && !isPopup(focus->type()))
            setPressed(false);
    });
}

WindowInUse::~WindowInUse()
{
    qApp->removeEventFilter(this);
}

bool WindowInUse::isInUse() const
{
    return pressed_ || widget_.isActiveWindow();
}

bool WindowInUse::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Presses in popups or on targets with no window change nothing, so a menu opened over the
        // panel keeps it pressed.
        if (const QWindow* window = usedWindow(watched))
            setPressed(window == widget_.window()->windowHandle());
    } else if (event->type() == QEvent::ApplicationStateChange && watched == qApp) {
        // Another program is in use.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            setPressed(false);
    }
    // Only watches: every event still reaches its target.
    return false;
}

void WindowInUse::setPressed(bool pressed)
{
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    emit changed();
}

} // namespace qf
