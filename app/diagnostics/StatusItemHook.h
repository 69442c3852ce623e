#pragma once

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace qf {

// What the menu-bar self-test reaches of the status item. The shell installs it once the item
// exists, so the diagnostics need not know the shell. Main thread only.
struct StatusItemHook {
    QPointer<QMenu> menu;
    // Rebuilds the menu from the state, as opening it does.
    std::function<void()> rebuild;
    std::function<QIcon()> image;
    std::function<QString()> description;
    // Whether the desktop has a system tray to show status items in.
    std::function<bool()> trayHost;
    // Whether the item is shown in that tray.
    std::function<bool()> shown;

    static void install(StatusItemHook hook);
    // Nothing before the shell installed one.
    static const std::optional<StatusItemHook>& installed();
};

} // namespace qf
