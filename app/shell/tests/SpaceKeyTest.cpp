/*
 * Checks that the space key acts on whatever holds keyboard focus in the assembled main window. It
 * activates a sidebar item, a library tab or a chosen tile, types a space into the search field,
 * and elsewhere reaches the menu's play/pause command. MenuWindowRig builds that window over a
 * recording store. Both the menu's command callback and the KeyMonitor push into one list, so the
 * test sees only that play/pause ran and how often, not which path ran it. Each case shows a
 * route, focuses one control, clears what was recorded, presses space, then compares the single
 * action sent and the commands performed.
 */
#include "app/shell/KeyMonitor.h"
#include "app/shell/MainMenu.h"
#include "app/ui/root/RootView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/SidebarItem.h"
#include "app/ui/screens/CaptionButton.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/tables/SongTable.h"
#include "app/ui/tables/TileGrid.h"
#include "app/ui/testing/RecordingStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <variant>

namespace qf {
namespace {

// Every field comes from the title, so each title gives its own library ref and text.
Track song(const std::string& title)
{
    return Track(ItemRef::library("i." + title), title, "Artist of " + title, "Album of " + title, 200);
}

// What space should send to the store: a route to go to, or a search text.
using Sent = std::variant<std::monostate, Route, std::string>;

// Reduces an action to the part the cases compare: a Navigate gives its route and a SearchChanged
// its text. Any other action gives monostate, which equals neither a Route nor a string
// expectation.
Sent sentBy(const Action& action)
{
    if (const auto* navigate = std::get_if<Action::Navigate>(&action.value))
        return navigate->route;
    if (const auto* search = std::get_if<Action::SearchChanged>(&action.value))
        return search->text;
    return std::monostate{};
}

Collection album(const std::string& title)
{
    return Collection(ItemRef::library("l." + title), ItemKind::album, title, "Artist of " + title);
}

// The main window as the application builds it: the real menu bar, whose "Play / Pause" answers
// to space, over the root view, with the key monitor on the application.
struct MenuWindowRig {
    // The state is set before RootView is built, with authorization and a loaded library of two
    // songs and two albums, so the library screens have rows and tiles to focus.
    MenuWindowRig()
    {
        store.current.auth = AuthStatus::authorized;
        store.current.libraryLoaded = true;
        store.current.library = Library{{song("Amber"), song("Birch")}, {album("Blue"), album("Green")}, {}, {}};
        window.setMenuBar(
            MainMenu::build(MainMenu::table(), {[this](AppCommand command) { performed.push_back(command); }, {}, {}})
                .release());
        root = new RootView(store, &window);
        window.setCentralWidget(root);
        // An application-wide event filter sees key events for every widget before they reach it,
        // so the monitor can react to space wherever focus is.
        qApp->installEventFilter(&monitor);
        window.resize(1000, 700);
        // The window is shown and activated so that focus changes and key clicks land in an active
        // window; the test then waits for that activation.
        window.show();
        window.activateWindow();
    }
    // The filter is removed before the members are destroyed, so the application never calls into
    // a monitor that is gone.
    ~MenuWindowRig() { qApp->removeEventFilter(&monitor); }

    // The route is set on the recorded state directly, not through an action. refresh then
    // rebuilds the screen, and processEvents lets pending events run before a control is focused.
    void show(Route route)
    {
        store.current.route = std::move(route);
        root->refresh();
        QCoreApplication::processEvents();
    }

    // Declared first so it is destroyed last, after the window and the RootView built over it.
    RecordingStore store;
    std::vector<AppCommand> performed;
    KeyMonitor monitor{[this](AppCommand command) { performed.push_back(command); }};
    QMainWindow window;
    // Owned by the window through its parent, so it is never deleted here.
    RootView* root = nullptr;
};

TEST(SpaceKey, PressesTheFocusedControlTypesInAFieldAndPlaysOrPausesElsewhere)
{
    MenuWindowRig rig;
    // Focus and key clicks depend on an active window; this waits up to 60 seconds for one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window, 60000));
    const std::vector<AppCommand> playPause{AppCommand::togglePlay};
    // The static_cast is unchecked, so this is called only in cases whose route is a Library tab.
    const auto library = [&rig]() -> LibraryView& { return *static_cast<LibraryView*>(rig.root->screen()); };
    const struct {
        const char* name;
        Route route;
        std::function<QWidget*()> focus;
        // What space sends to the store, if anything, and whether it plays or pauses instead.
        std::optional<Sent> sent;
        bool playsOrPauses;
    } cases[] = {
        {"a sidebar item", Route{Route::Library{LibraryTab::songs}},
         [&] { return rig.root->sidebar().navigationItems().front(); }, Route{Route::Home{}}, false},
        {"a library tab", Route{Route::Library{LibraryTab::songs}},
         [&] { return &library().tabButton(LibraryTab::albums); }, Route{Route::Library{LibraryTab::albums}}, false},
        {"a chosen tile", Route{Route::Library{LibraryTab::albums}},
         [&] {
             // Right arrow chooses a tile in the albums grid; the case expects space then to open
             // the first album, Blue.
             TileGrid* grid = library().grid();
             QTest::keyClick(grid, Qt::Key_Right);
             return grid;
         },
         Route{Route::Collection{album("Blue")}}, false},
        {"the search field", Route{Route::Search{}},
         [&] { return rig.root->screen()->findChild<QLineEdit*>(QStringLiteral("search-field")); }, std::string(" "),
         false},
        {"the song table", Route{Route::Library{LibraryTab::songs}}, [&] { return library().findChild<SongTable*>(); },
         std::nullopt, true},
        {"a grid with no tile chosen", Route{Route::Library{LibraryTab::artists}}, [&] { return library().grid(); },
         std::nullopt, true},
    };
    // Each case reuses the same rig, with only the route and focus changed.
    for (const auto& c : cases) {
        rig.show(c.route);
        QWidget* control = c.focus();
        ASSERT_NE(control, nullptr) << c.name;
        // Focus is asserted to have landed so that a failure names the case instead of showing up
        // as a wrong key result.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control) << c.name;
        // Cleared so that only what the space press causes is judged.
        rig.store.sent.clear();
        rig.performed.clear();
        QTest::keyClick(control, Qt::Key_Space);
        if (c.sent) {
            // Exactly one action must be sent; a second one from the same press fails here.
            ASSERT_EQ(rig.store.sent.size(), 1u) << c.name;
            EXPECT_TRUE(sentBy(rig.store.sent[0]) == *c.sent) << c.name;
        } else {
            EXPECT_TRUE(rig.store.sent.empty()) << c.name;
        }
        // Play/pause must run exactly once, so a press handled by both the menu and the monitor
        // would fail with two commands.
        EXPECT_EQ(rig.performed, c.playsOrPauses ? playPause : std::vector<AppCommand>{}) << c.name;
    }
}

} // namespace
} // namespace qf
