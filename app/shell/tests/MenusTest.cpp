/*
 * Tests the menu bar, tray menu and status item, which are built from plain data. MainMenu::table
 * lists menus of entries; each entry is a separator or an item with a title, shortcut text,
 * command and target. The tests compare this table with the sidebar and render it to lines. They
 * then check that build turns it into a QMenuBar whose actions carry parsed shortcuts, call the
 * perform callback, and refresh check and enabled state from two query callbacks whenever a menu
 * is about to show. shareShortcuts makes the same keys fire from other top-level windows.
 * StatusMenu::entries derives the tray entries from a PlaybackState, and StatusItem renders them
 * into a menu that is rebuilt on each opening.
 */
#include "app/shell/MainMenu.h"
#include "app/shell/StatusItem.h"
#include "app/shell/StatusMenu.h"
#include "app/store/tests/StoreFakes.h"
#include "app/ui/root/Sidebar.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// "title|shortcut" per item and "-" per separator.
std::vector<std::string> rendered(const MainMenu::Menu& menu)
{
    std::vector<std::string> lines;
    for (const auto& entry : menu.entries) {
        // An empty entry is a separator. An item keeps the bar even with no shortcut, so Undo with
        // Ctrl+Z gives "Undo|Ctrl+Z" and an item without a shortcut ends in "|".
        lines.push_back(entry ? entry->title + "|" + entry->shortcut : "-");
    }
    return lines;
}

TEST(MainMenu, TheSidebarNamesTheGoMenusKeys)
{
    // Each sidebar destination needs a menu item with the same title and the same shortcut; a
    // title with no item fails because found stays false.
    for (const Sidebar::Destination& destination : Sidebar::destinations()) {
        bool found = false;
        for (const MainMenu::Menu& menu : MainMenu::table()) {
            for (const MainMenu::Entry& entry : menu.entries) {
                if (entry && entry->title == destination.title) {
                    EXPECT_EQ(entry->shortcut, destination.shortcut) << destination.title;
                    found = true;
                }
            }
        }
        EXPECT_TRUE(found) << destination.title;
    }
}

TEST(MainMenu, TableHoldsEveryMenuItemAndShortcutInOrder)
{
    // Taken once, so item below can return entries from it by value.
    const auto table = MainMenu::table();
    using Lines = std::vector<std::string>;
    // Order is part of the contract: lines are compared one by one, so inserting an item shifts
    // every later line of its menu.
    const std::vector<std::pair<std::string, Lines>> expected = {
        {"Quillfern",
         {"About Quillfern|", "Check for Updates…|", "-", "Connect Apple Music…|", "Disconnect Apple Music|", "-",
          "Start at Login|", "-", "Hide Quillfern|Ctrl+H", "Quit Quillfern|Ctrl+Q"}},
        {"Edit", {"Undo|Ctrl+Z", "Cut|Ctrl+X", "Copy|Ctrl+C", "Paste|Ctrl+V", "Select All|Ctrl+A"}},
        {"Go", {"Home|Ctrl+1", "Library|Ctrl+L", "Search|Ctrl+F", "Now Playing|Ctrl+0", "Back|Ctrl+["}},
        {"Controls",
         {"Play / Pause|Space", "Next|Ctrl+Right", "Previous|Ctrl+Left", "-", "Shuffle|Ctrl+Shift+S",
          "Repeat|Ctrl+Shift+R"}},
        {"Help", {"Keyboard Shortcuts|Ctrl+/"}},
        {"Window",
         {"Mini Player|Ctrl+Shift+M", "Notch Player|", "Main Window|Ctrl+Alt+0", "Minimize|Ctrl+M", "Close|Ctrl+W"}},
    };
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].title, expected[i].first);
        EXPECT_EQ(rendered(table[i]), expected[i].second) << table[i].title;
    }

    // Returns the first item with this title across all menus and throws when none matches, which
    // fails the test rather than reading an empty entry.
    const auto item = [&](const std::string& title) {
        for (const auto& menu : table) {
            for (const auto& entry : menu.entries) {
                if (entry && entry->title == title) {
                    return *entry;
                }
            }
        }
        throw std::runtime_error("no item " + title);
    };
    // Each row pins both the command an item sends and the target it is routed to.
    const std::vector<std::tuple<std::string, AppCommand, MainMenu::Target>> routes = {
        {"Check for Updates…", AppCommand::checkForUpdates, MainMenu::Target::updateController},
        {"Start at Login", AppCommand::toggleLoginItem, MainMenu::Target::delegate},
        {"Connect Apple Music…", AppCommand::connectAppleMusic, MainMenu::Target::delegate},
        {"Disconnect Apple Music", AppCommand::disconnectAppleMusic, MainMenu::Target::delegate},
        {"Quit Quillfern", AppCommand::terminate, MainMenu::Target::focus},
        {"Paste", AppCommand::paste, MainMenu::Target::focus},
        {"Back", AppCommand::goBack, MainMenu::Target::delegate},
        {"Play / Pause", AppCommand::togglePlay, MainMenu::Target::delegate},
        {"Repeat", AppCommand::cycleRepeat, MainMenu::Target::delegate},
        {"Main Window", AppCommand::showMain, MainMenu::Target::delegate},
        {"Close", AppCommand::close, MainMenu::Target::focus},
    };
    for (const auto& [title, command, target] : routes) {
        EXPECT_EQ(item(title).command, command) << title;
        EXPECT_EQ(item(title).target, target) << title;
    }
}

// Matches the action text exactly and returns null when no action has it.
QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

TEST(MainMenu, BuiltMenuBarCarriesKeysActionsAndCheckMarks)
{
    std::vector<AppCommand> performed;
    bool loginOn = true;
    bool connected = false;
    // The callbacks are perform, then checked state, then enabled state, as the loops at the end
    // show. Only the login item can be checked, and only while loginOn is set.
    auto bar = MainMenu::build(
        MainMenu::table(),
        {[&](AppCommand command) { performed.push_back(command); },
         [&](AppCommand command) { return command == AppCommand::toggleLoginItem && loginOn; },
         [&](AppCommand command) { return (command == AppCommand::disconnectAppleMusic) == connected; }});
    const auto menus = bar->actions();
    // Six menus on the bar, one action each, in table order.
    ASSERT_EQ(menus.size(), 6);
    EXPECT_EQ(menus[0]->text(), "Quillfern");
    EXPECT_EQ(menus[5]->text(), "Window");

    // Index 3 is the fourth menu, the one the table names Controls.
    QMenu* controls = menus[3]->menu();
    EXPECT_EQ(findAction(controls, "Next")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Right));
    EXPECT_EQ(findAction(controls, "Play / Pause")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(findAction(controls, "Shuffle")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(findAction(menus[5]->menu(), "Main Window")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0));
    EXPECT_TRUE(findAction(menus[0]->menu(), "About Quillfern")->shortcut().isEmpty());
    // Every written shortcut parses into one key combination.
    for (const auto& menu : MainMenu::table()) {
        for (const auto& entry : menu.entries) {
            if (entry && !entry->shortcut.empty()) {
                // PortableText parses the table's strings in the same way on every platform. A
                // count of one with a known key means no string is a multi-key chord or
                // unparsable.
                const QKeySequence sequence(QString::fromStdString(entry->shortcut), QKeySequence::PortableText);
                EXPECT_EQ(sequence.count(), 1) << entry->shortcut;
                EXPECT_NE(sequence[0].key(), Qt::Key_unknown) << entry->shortcut;
            }
        }
    }

    // Triggering an action runs the perform callback with its command without opening any menu.
    findAction(controls, "Next")->trigger();
    findAction(menus[2]->menu(), "Home")->trigger();
    EXPECT_EQ(performed, (std::vector<AppCommand>{AppCommand::next, AppCommand::goHome}));

    QMenu* app = menus[0]->menu();
    for (const bool on : {true, false}) {
        loginOn = on;
        // Check state is read only when aboutToShow fires, so it is emitted again after each
        // change to loginOn.
        emit app->aboutToShow();
        EXPECT_EQ(findAction(app, "Start at Login")->isChecked(), on);
        EXPECT_FALSE(findAction(app, "About Quillfern")->isChecked());
    }
    // Connect is offered while Apple Music is not connected, Disconnect while it is.
    for (const bool on : {false, true}) {
        connected = on;
        emit app->aboutToShow();
        EXPECT_EQ(findAction(app, "Connect Apple Music…")->isEnabled(), !on);
        EXPECT_EQ(findAction(app, "Disconnect Apple Music")->isEnabled(), on);
    }
}

Track titled(std::string title, std::string artist)
{
    // Only title and artist vary; the reference, album and last argument are the same for every
    // track.
    return Track(ItemRef::catalog("1"), title, artist, "Album", 200);
}

std::vector<std::string> rendered(const std::vector<StatusMenu::Entry>& entries)
{
    std::vector<std::string> lines;
    for (const auto& entry : entries) {
        // A separator shows as "-", an item with a command by its title, and an item without a
        // command in parentheses, as the track line appears.
        lines.push_back(!entry ? "-" : entry->command ? entry->title : "(" + entry->title + ")");
    }
    return lines;
}

TEST(MainMenu, ShortcutsAnswerInEveryWindowAlsoWithTheMainWindowClosed)
{
    std::vector<AppCommand> performed;
    QMainWindow main;
    // build returns an owning pointer; release hands the bar to the window, which takes ownership
    // in setMenuBar.
    main.setMenuBar(
        MainMenu::build(MainMenu::table(), {[&](AppCommand command) { performed.push_back(command); }, {}, {}})
            .release());

    // The main window is closed; only the mini player is open.
    QWidget miniPlayer;
    // Shares the bar's shortcuts with the mini player, so they fire while it is the active window
    // and the main window is not shown.
    MainMenu::shareShortcuts(*main.menuBar(), miniPlayer);
    miniPlayer.show();
    miniPlayer.activateWindow();
    // Key clicks go to the active window, so the test waits for activation, with a long timeout
    // for slow window managers.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&miniPlayer, 60000));
    QTest::keyClick(&miniPlayer, Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&miniPlayer, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&miniPlayer, Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Alt+0, Ctrl+Right and Ctrl+Q reach show main, next and terminate, in the order pressed.
    EXPECT_EQ(performed, (std::vector<AppCommand>{AppCommand::showMain, AppCommand::next, AppCommand::terminate}));
    miniPlayer.hide();

    // With the main window open, a window that holds none of the actions answers too.
    performed.clear();
    main.show();
    // This panel never gets shareShortcuts, yet Ctrl+Shift+M must still toggle the mini player
    // while the main window is shown.
    QWidget panel;
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, 60000));
    QTest::keyClick(&panel, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(performed, (std::vector<AppCommand>{AppCommand::toggleMiniPlayer}));
}
TEST(StatusMenu, EntriesAndDescriptionFollowPlayback)
{
    // Every state ends with the same seven lines, so with() appends them to the state's own head.
    const std::vector<std::string> tail = {"Next", "Previous",      "-", "Mini Player", "Show Quillfern",
                                           "-",    "Quit Quillfern"};
    const auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        PlaybackStatus status;
        bool hasTrack;
        std::vector<std::string> lines;
        std::string description;
    };
    // Loading counts as playing and offers Pause. With no current track, the track line and its
    // separator disappear and the description drops the title.
    const std::vector<Case> cases = {
        {PlaybackStatus::playing, true, with({"(Dawn — Ada)", "-", "Pause"}), "Quillfern, Dawn"},
        {PlaybackStatus::loading, true, with({"(Dawn — Ada)", "-", "Pause"}), "Quillfern, Dawn"},
        {PlaybackStatus::paused, true, with({"(Dawn — Ada)", "-", "Play"}), "Quillfern, Dawn"},
        {PlaybackStatus::stopped, false, with({"Play"}), "Quillfern"},
    };
    for (const auto& c : cases) {
        PlaybackState state;
        state.status = c.status;
        if (c.hasTrack) {
            state.current = titled("Dawn", "Ada");
        }
        EXPECT_EQ(rendered(StatusMenu::entries(state)), c.lines);
        EXPECT_EQ(StatusMenu::accessibilityDescription(state), c.description);
    }
    // With an empty state the play item comes first, because no track line precedes it.
    const auto entries = StatusMenu::entries(PlaybackState{});
    EXPECT_EQ(entries.back()->command, AppCommand::terminate);
    EXPECT_EQ(entries[0]->command, AppCommand::togglePlay);
}

TEST(StatusItem, MenuShowsTitlesAsWrittenAndPerformsItsItems)
{
    test::StoreRig rig;
    std::vector<AppCommand> performed;
    // The watcher gets a named connection that was never opened, so no session bus is needed.
    StatusItem item(
        *rig.store, [&](AppCommand command) { performed.push_back(command); }, {},
        std::make_unique<TrayHostWatcher>(QDBusConnection(QStringLiteral("not-connected"))));
    EXPECT_EQ(item.accessibilityDescription(), "Quillfern");

    rig.store->send(Action::Play{{titled("Rock & Roll\tLive", "A&B")}, 0, std::nullopt});
    item.playbackChanged(rig.store->state().playback);
    // The description keeps the title exactly as written, tab and ampersand included.
    EXPECT_EQ(item.accessibilityDescription(), "Quillfern, Rock & Roll\tLive");

    emit item.menu().aboutToShow();
    const auto actions = item.menu().actions();
    ASSERT_EQ(actions.size(), 10);
    // In menu text each & is doubled so Qt shows it literally rather than as a mnemonic, and the
    // tab has become a space.
    EXPECT_EQ(actions[0]->text(), "Rock && Roll Live — A&&B");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Pause");
    for (QAction* action : actions) {
        // Tray items carry no shortcuts, unlike the same commands in the menu bar.
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    actions[2]->trigger();
    // Index 7 is Show: track line, separator, Pause, Next, Previous, separator and Mini Player
    // fill 0 through 6.
    actions[7]->trigger();
    EXPECT_EQ(performed, (std::vector<AppCommand>{AppCommand::togglePlay, AppCommand::showMain}));

    // Rebuilt, not appended to, each time it opens.
    emit item.menu().aboutToShow();
    // Still 10 after a second opening, so the old actions were cleared first.
    EXPECT_EQ(item.menu().actions().size(), 10);
}

} // namespace
} // namespace qf
