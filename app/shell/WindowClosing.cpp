#include "app/shell/WindowClosing.h"

#include <QApplication>
#include <QWidget>

namespace qf {

bool WindowClosing::quits(const QWidget& closed, bool trayIconShown)
{
    if (trayIconShown) {
        return false;
    }
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // Menus and tool tips come and go with the pointer; they are not windows a user keeps.
        if (window != &closed && window->isVisible() && type != Qt::Popup && type != Qt::ToolTip) {
            return false;
        }
    }
    return true;
}

void WindowClosing::hide(QWidget& mainWindow, bool trayIconShown)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &mainWindow && window->isVisible()) {
            window->hide();
        }
    }
    if (trayIconShown) {
        mainWindow.hide();
    } else {
        mainWindow.showMinimized();
    }
}

} // namespace qf
