#pragma once

#include "app/shell/AppCommand.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenuBar;
class QWidget;

namespace qf {

// The main menu bar as data, and the Qt menu bar built from it.
struct MainMenu {
    enum class Target { delegate, updateController, focus };

    struct Item {
        std::string title;
        // Qt's portable key-sequence text ("Ctrl+Shift+S"); empty for none.
        std::string shortcut;
        AppCommand command;
        Target target;
        bool operator==(const Item&) const = default;
    };
    // A separator is an entry without an item.
    using Entry = std::optional<Item>;

    struct Menu {
        std::string title;
        std::vector<Entry> entries;
        bool operator==(const Menu&) const = default;
    };

    struct Handlers {
        std::function<void(AppCommand)> perform;
        // Asked for every item each time its menu opens; true shows a check mark.
        std::function<bool(AppCommand)> isChecked;
        // Asked the same way; false greys the item out. Every item is enabled without it.
        std::function<bool(AppCommand)> isEnabled;
    };

    static std::vector<Menu> table();
    // Its shortcuts work from every window of the application while the menu bar's window is open.
    static std::unique_ptr<QMenuBar> build(const std::vector<Menu>& menus, Handlers handlers);
    // Lets the menu bar's shortcuts work from the window also while the menu bar's own window is closed.
    static void shareShortcuts(const QMenuBar& bar, QWidget& window);
    // Menu texts are shown as written: "&" is not a mnemonic and a tab does not start a shortcut column.
    static std::string menuText(const std::string& title);
};

} // namespace qf
