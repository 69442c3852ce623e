#pragma once

class QWidget;

namespace qf {

// What closing the main window does. With a tray icon shown the application runs on behind it,
// as before; without one nothing would be left to bring the window back, so the application
// quits, as a Linux player does, unless another of its windows is still open.
struct MainWindowClosing {
    static bool quits(const QWidget& mainWindow, bool trayIconShown);
};

} // namespace qf
