/*
 * table() describes every menu as plain data: each item has its title, portable shortcut text,
 * command and target, and entries without a value stand for separators. build() turns such a table
 * into a QMenuBar. Each action keeps its command as an int in its data and, when triggered, passes
 * it to Handlers::perform. Each menu, as it opens, asks isChecked and isEnabled about each of its
 * actions again. The Handlers sit in one shared_ptr copied into every connected lambda, so they
 * live as long as any menu or action that uses them. shareShortcuts() then adds the actions that
 * have shortcuts to a window, so those shortcuts also work there.
 */
#include "app/shell/MainMenu.h"

#include "app/ui/frame/KeyShortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace qf {
namespace {

using Item = MainMenu::Item;
using Target = MainMenu::Target;

// These helpers only fix the target; items for the update controller are built as Item directly.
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
    // An entry that holds no Item, which build() turns into a separator.
    constexpr std::nullopt_t separator = std::nullopt;
    return {
        {"Quillfern",
         {delegate("About Quillfern", "", AppCommand::showAbout),
          Item{"Check for Updates…", "", AppCommand::checkForUpdates, Target::updateController}, separator,
          delegate("Connect Apple Music…", "", AppCommand::connectAppleMusic),
          delegate("Disconnect Apple Music", "", AppCommand::disconnectAppleMusic), separator,
          delegate("Start at Login", "", AppCommand::toggleLoginItem), separator,
          focus("Hide Quillfern", KeyShortcuts::hide, AppCommand::hide),
          focus("Quit Quillfern", KeyShortcuts::quit, AppCommand::terminate)}},
        {"Edit",
         {focus("Undo", KeyShortcuts::undo, AppCommand::undo), focus("Cut", KeyShortcuts::cut, AppCommand::cut),
          focus("Copy", KeyShortcuts::copy, AppCommand::copy), focus("Paste", KeyShortcuts::paste, AppCommand::paste),
          focus("Select All", KeyShortcuts::selectAll, AppCommand::selectAll)}},
        {"Go",
         {delegate("Home", KeyShortcuts::home, AppCommand::goHome),
          delegate("Library", KeyShortcuts::library, AppCommand::goLibrary),
          delegate("Search", KeyShortcuts::search, AppCommand::goSearch),
          delegate("Now Playing", KeyShortcuts::nowPlaying, AppCommand::goNowPlaying),
          delegate("Back", KeyShortcuts::back, AppCommand::goBack)}},
        {"Controls",
         {delegate("Play / Pause", KeyShortcuts::playPause, AppCommand::togglePlay),
          delegate("Next", KeyShortcuts::next, AppCommand::next),
          delegate("Previous", KeyShortcuts::previous, AppCommand::previous), separator,
          delegate("Shuffle", KeyShortcuts::shuffle, AppCommand::shuffle),
          delegate("Repeat", KeyShortcuts::repeat, AppCommand::cycleRepeat)}},
        {"Help", {delegate("Keyboard Shortcuts", KeyShortcuts::shortcuts, AppCommand::showShortcuts)}},
        {"Window",
         {delegate("Mini Player", KeyShortcuts::miniPlayer, AppCommand::toggleMiniPlayer),
          delegate("Notch Player", "", AppCommand::toggleNotchPlayer),
          delegate("Main Window", KeyShortcuts::mainWindow, AppCommand::showMain),
          focus("Minimize", KeyShortcuts::minimize, AppCommand::minimize),
          focus("Close", KeyShortcuts::close, AppCommand::close)}},
    };
}

std::string MainMenu::menuText(const std::string& title)
{
    std::string text;
    text.reserve(title.size());
    for (const char c : title) {
        // "Tom & Jerry\tNow" becomes "Tom && Jerry Now": the doubled & shows as one ampersand, and
        // the tab no longer starts a shortcut column.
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
            // An empty shortcut string gives an empty sequence, so the item has no shortcut;
            // PortableText reads "Ctrl+..." the same way whatever the locale.
            action->setShortcut(QKeySequence(QString::fromStdString(entry->shortcut), QKeySequence::PortableText));
            // ApplicationShortcut lets the shortcut fire while any window of the application is
            // active, not just the menu bar's.
            action->setShortcutContext(Qt::ApplicationShortcut);
            // The command is kept on the action so that the aboutToShow handler can find it from
            // the action alone; this relies on every AppCommand value fitting in an int.
            action->setData(static_cast<int>(entry->command));
            const AppCommand command = entry->command;
            // The action is the connection's context, so the connection ends with it; without
            // perform a trigger does nothing.
            QObject::connect(action, &QAction::triggered, action, [shared, command] {
                if (shared->perform) {
                    shared->perform(command);
                }
            });
        }
        // Asked again on each opening, so marks and greying follow the state at that moment.
        // isChecked returning false also makes the item uncheckable, so it shows no box. Without
        // isChecked or isEnabled, an item keeps whatever state it already had.
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, shared] {
            for (QAction* action : submenu->actions()) {
                if (action->isSeparator()) {
                    continue;
                }
                const auto command = static_cast<AppCommand>(action->data().toInt());
                if (shared->isChecked) {
                    const bool checked = shared->isChecked(command);
                    action->setCheckable(checked);
                    action->setChecked(checked);
                }
                if (shared->isEnabled) {
                    action->setEnabled(shared->isEnabled(command));
                }
            }
        });
    }
    return bar;
}

void MainMenu::shareShortcuts(const QMenuBar& bar, QWidget& window)
{
    // A shortcut counts only while a widget that holds its action is visible; the window holds
    // them too, so they answer there with the main window closed.
    for (const QAction* menu : bar.actions()) {
        // Each top-level action of a bar from build() holds a submenu; separators and items
        // without a shortcut have empty shortcuts and are skipped.
        for (QAction* action : menu->menu()->actions()) {
            if (!action->shortcut().isEmpty()) {
                window.addAction(action);
            }
        }
    }
}

} // namespace qf
