#include "app/shell/MainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace qf {
namespace {

using Item = MainMenu::Item;
using Target = MainMenu::Target;

Item delegate(std::string title, std::string shortcut, AppCommand command)
{
    return {std::move(title), std::move(shortcut), command, Target::delegate};
}

Item focus(std::string title, std::string shortcut, AppCommand command)
{
    return {std::move(title), std::move(shortcut), command, Target::focus};
}

} // namespace

std::vector<MainMenu::Menu> MainMenu::table()
{
    constexpr std::nullopt_t separator = std::nullopt;
    return {
        {"Quillfern",
         {delegate("About Quillfern", "", AppCommand::showAbout),
          Item{"Check for Updates…", "", AppCommand::checkForUpdates, Target::updateController}, separator,
          delegate("Start at Login", "", AppCommand::toggleLoginItem), separator,
          focus("Hide Quillfern", "Ctrl+H", AppCommand::hide),
          focus("Quit Quillfern", "Ctrl+Q", AppCommand::terminate)}},
        {"Edit",
         {focus("Undo", "Ctrl+Z", AppCommand::undo), focus("Cut", "Ctrl+X", AppCommand::cut),
          focus("Copy", "Ctrl+C", AppCommand::copy), focus("Paste", "Ctrl+V", AppCommand::paste),
          focus("Select All", "Ctrl+A", AppCommand::selectAll)}},
        {"Go",
         {delegate("Home", "Ctrl+1", AppCommand::goHome), delegate("Library", "Ctrl+L", AppCommand::goLibrary),
          delegate("Search", "Ctrl+F", AppCommand::goSearch),
          delegate("Now Playing", "Ctrl+0", AppCommand::goNowPlaying), delegate("Back", "Ctrl+[", AppCommand::goBack)}},
        {"Controls",
         {delegate("Play / Pause", "Space", AppCommand::togglePlay), delegate("Next", "Ctrl+Right", AppCommand::next),
          delegate("Previous", "Ctrl+Left", AppCommand::previous), separator,
          delegate("Shuffle", "Ctrl+Shift+S", AppCommand::shuffle),
          delegate("Repeat", "Ctrl+Shift+R", AppCommand::cycleRepeat)}},
        {"Help", {delegate("Keyboard Shortcuts", "Ctrl+/", AppCommand::showShortcuts)}},
        {"Window",
         {delegate("Mini Player", "Ctrl+Shift+M", AppCommand::toggleMiniPlayer),
          delegate("Notch Player", "", AppCommand::toggleNotchPlayer),
          delegate("Main Window", "Ctrl+Alt+0", AppCommand::showMain),
          focus("Minimize", "Ctrl+M", AppCommand::minimize), focus("Close", "Ctrl+W", AppCommand::close)}},
    };
}

std::string MainMenu::menuText(const std::string& title)
{
    std::string text;
    text.reserve(title.size());
    for (const char c : title) {
        if (c == '&') {
            text += "&&";
        } else if (c == '\t') {
            text += ' ';
        } else {
            text += c;
        }
    }
    return text;
}

std::unique_ptr<QMenuBar> MainMenu::build(const std::vector<Menu>& menus, Handlers handlers)
{
    auto bar = std::make_unique<QMenuBar>();
    auto shared = std::make_shared<Handlers>(std::move(handlers));
    for (const auto& menu : menus) {
        QMenu* submenu = bar->addMenu(QString::fromStdString(menuText(menu.title)));
        for (const auto& entry : menu.entries) {
            if (!entry) {
                submenu->addSeparator();
                continue;
            }
            QAction* action = submenu->addAction(QString::fromStdString(menuText(entry->title)));
            action->setShortcut(QKeySequence(QString::fromStdString(entry->shortcut), QKeySequence::PortableText));
            action->setData(static_cast<int>(entry->command));
            const AppCommand command = entry->command;
            QObject::connect(action, &QAction::triggered, action, [shared, command] {
                if (shared->perform) {
                    shared->perform(command);
                }
            });
        }
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, shared] {
            if (!shared->isChecked) {
                return;
            }
            for (QAction* action : submenu->actions()) {
                if (action->isSeparator()) {
                    continue;
                }
                const bool checked = shared->isChecked(static_cast<AppCommand>(action->data().toInt()));
                action->setCheckable(checked);
                action->setChecked(checked);
            }
        });
    }
    return bar;
}

} // namespace qf
