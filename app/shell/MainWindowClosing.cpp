#include "app/shell/MainWindowClosing.h"

#include <QApplication>
#include <QWidget>

namespace qf {

bool MainWindowClosing::quits(const QWidget& mainWindow, bool trayIconShown)
{
    if (trayIconShown) {
        return false;
    }
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // Menus and tool tips come and go with the pointer; they are not windows a user keeps.
        if (window != &mainWindow && window->isVisible() && type != Qt::Popup && type != Qt::ToolTip) {
            return false;
        }
    }
    return true;
}

} // namespace qf
