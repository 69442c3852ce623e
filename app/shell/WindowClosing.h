#pragma once

class QWidget;

namespace qf {

// What closing or hiding the application's windows leaves the user. With a tray icon shown the
// application runs on behind it, as before; without one it must leave a way back on screen, or end:
// closing the last of its windows quits, as a Linux player does, and Hide minimizes the main window
// instead of hiding it.
struct WindowClosing {
    // Whether closing `closed` (the main window or a panel such as the mini player) quits: only
    // without a tray icon, once no other window of the application is open.
    static bool quits(const QWidget& closed, bool trayIconShown);
    // Hides every window of the application; without a tray icon the main window is minimized
    // instead, so the window manager's list of windows leads back to it.
    static void hide(QWidget& mainWindow, bool trayIconShown);
};

} // namespace qf
