#pragma once

#include "app/shell/AppCommand.h"
#include "app/shell/LoginItem.h"

#include <functional>

namespace qf {

class AppStore;

// Carries out the commands of the menus: playback and navigation become store actions, window and
// panel commands go to the hooks the application delegate fills in, edit and window commands go to
// the focused widget and the active window. Main thread only.
class AppCommands {
public:
    struct Hooks {
        // Brings the main window to the front as key window and activates the application.
        std::function<void()> showMain;
        // "Hide Quillfern": takes the application's windows off the screen.
        std::function<void()> hide;
        std::function<void()> toggleMiniPlayer;
        std::function<void()> toggleNotchPlayer;
        std::function<bool()> isNotchPlayerOn;
        std::function<void()> showShortcuts;
        std::function<void()> showAbout;
        std::function<void()> checkForUpdates;
    };

    AppCommands(AppStore& store, Hooks hooks, LoginItem loginItem);

    void perform(AppCommand command);
    // Check marks: the login item while its autostart entry exists, the notch player while it is on.
    bool isChecked(AppCommand command) const;
    // Connect while there is no access to Apple Music, Disconnect while there is.
    bool isEnabled(AppCommand command) const;

private:
    void toggleLoginItem();
    static void performOnFocus(AppCommand command);
    static void call(const std::function<void()>& hook);

    AppStore& store_;
    Hooks hooks_;
    LoginItem loginItem_;
};

} // namespace qf
