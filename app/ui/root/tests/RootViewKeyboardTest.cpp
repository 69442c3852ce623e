/*
 * Drives RootView from the keyboard and checks where the focus goes, what is drawn for it, what
 * accessibility reads out and which actions reach the RecordingStore. KeyboardRig fills the
 * store's state with three songs, a playlist and a playing song, then shows the window at 820 by
 * 520. go and goWhereAsked change the page by copying a route into the store and refreshing, as
 * the store would. press sends a key to the focused widget, while pressIn sends it to the window
 * handle so shortcuts see it first. The table-driven tests build a fresh rig for each case so no
 * focus or scroll position carries over.
 */
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/nowplaying/NowPlayingView.h"
#include "app/ui/nowplaying/SpectrumView.h"
#include "app/ui/panels/ShortcutsPanel.h"
#include "app/ui/root/RootView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/SidebarItem.h"
#include "app/ui/root/TabOrder.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/tables/QueueTable.h"
#include "app/ui/tables/TileGrid.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace qf {
namespace {

Track song(const std::string& title)
{
    // Ref, artist and album all come from the title, so song("Amber") reads "Amber, Artist of
    // Amber", the name the focus cases expect on Now Playing.
    return Track(ItemRef::library("i." + title), title, "Artist of " + title, "Album of " + title, 200);
}

// The library's songs with a playlist, and a song playing, in a window as small as the app allows.
struct KeyboardRig {
    KeyboardRig()
    {
        // The state is filled before the first refresh, so the window is first built already
        // showing the songs tab, with the playlist in the sidebar and Amber in the transport bar.
        store.current.auth = AuthStatus::authorized;
        store.current.libraryLoaded = true;
        store.current.library = Library{{song("Amber"), song("Birch"), song("Cedar")}, {}, {}, {}};
        store.current.library.edit().playlists = {
            Collection(ItemRef::library("p.1"), ItemKind::playlist, "Evening", "Playlist")};
        store.current.route = Route{Route::Library{LibraryTab::songs}};
        store.current.playback.current = song("Amber");
        root.resize(820, 520);
        root.refresh();
        root.show();
        root.activateWindow();
    }

    QWidget* focus() const { return QApplication::focusWidget(); }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no widget focused the key goes to the root, so a press never targets a null widget.
        QWidget* target = focus() ? focus() : &root;
        QTest::keyClick(target, key, modifiers);
    }

    // store is declared before root, so it exists when root is built with a reference to it.
    RecordingStore store;
    RootView root{store};
};

// What distinguishes a control on the way round: its identifier, or its class.
QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    // Falls back to the class name, so unnamed controls of one class share one name in the list of
    // stops.
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

TEST(RootViewKeyboard, TabGoesRoundSidebarScreenTableAndTransportAndEachStopIsDrawn)
{
    KeyboardRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.root, 60000));
    rig.root.setFocus();

    std::vector<QString> stops;
    // Bounded at 40 Tabs so a focus that never comes back round cannot loop forever.
    for (int step = 0; step < 40; ++step) {
        // Grabbed before the Tab so the two pictures can be compared over the area of the control
        // that just took the focus.
        const QImage before = rig.root.grab().toImage();
        rig.press(Qt::Key_Tab);
        QWidget* focused = rig.focus();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(rig.root.isAncestorOf(focused)) << nameOf(focused).toStdString();
        const QImage after = rig.root.grab().toImage();
        // The focused control looks different from the moment before it had the focus.
        const QRect area = QRect(focused->mapTo(&rig.root, QPoint()), focused->size()) & rig.root.rect();
        EXPECT_NE(before.copy(area), after.copy(area)) << "no visible focus on " << nameOf(focused).toStdString();
        // The empty check lets the first sidebar item be recorded as the first stop; reaching it a
        // second time ends the round.
        if (!stops.empty() && focused == rig.root.sidebar().navigationItems().front())
            break;
        stops.push_back(nameOf(focused));
    }
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), "sidebar-item");
    // Gives the index of the first stop with that name, or stops.size() when the name is absent,
    // so a missing control sorts after every other one.
    const auto at = [&](const char* name) {
        return std::find(stops.begin(), stops.end(), QString::fromLatin1(name)) - stops.begin();
    };
    // The five sidebar items, the screen's controls, then its table, then the transport bar.
    EXPECT_EQ(std::count(stops.begin(), stops.end(), QStringLiteral("sidebar-item")), 5);
    EXPECT_LT(at("sidebar-item"), at("library-tab-songs"));
    EXPECT_LT(at("library-tab-songs"), at("shuffle-library"));
    EXPECT_LT(at("shuffle-library"), at("song-table"));
    EXPECT_LT(at("song-table"), at("previous"));
    // An index equal to stops.size() means the control was never reached.
    for (const char* control : {"previous", "play-pause", "next", "heart", "route-picker"})
        EXPECT_LT(at(control), static_cast<std::ptrdiff_t>(stops.size())) << control;

    // Shift+Tab walks back the same way.
    rig.press(Qt::Key_Tab, Qt::ShiftModifier);
    // From the first sidebar item, one Shift+Tab must land on the last stop recorded in the round.
    EXPECT_EQ(nameOf(rig.focus()), stops.back());
}

TEST(RootViewKeyboard, SpacePressesTheFocusedSidebarItem)
{
    KeyboardRig rig;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.root, 60000));
    SidebarItem* home = rig.root.sidebar().navigationItems().front();
    home->setFocus(Qt::TabFocusReason);
    // Space on a focused button presses it (the key monitor leaves it to the button).
    rig.press(Qt::Key_Space);
    // Exactly one action: the Navigate to Home, and nothing else sent by the key monitor.
    ASSERT_EQ(rig.store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(rig.store.sent[0].value).route, Route(Route::Home{}));
}

TEST(RootViewKeyboard, SidebarItemsAreAnnouncedAsSelectableListItemsThatCanBePressed)
{
    KeyboardRig rig;
    const SidebarItem* library = rig.root.sidebar().navigationItems()[1];
    // queryAccessibleInterface takes a non-const QObject pointer.
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(const_cast<SidebarItem*>(library));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), "Library, Ctrl+L");
    EXPECT_TRUE(item->state().selectable);
    // Library reads as selected because the rig's route is the library's songs tab, while Home
    // below does not.
    EXPECT_TRUE(item->state().selected);
    EXPECT_FALSE(item->state().checkable);
    QAccessibleInterface* home = QAccessible::queryAccessibleInterface(rig.root.sidebar().navigationItems().front());
    EXPECT_FALSE(home->state().selected);
    ASSERT_NE(home->actionInterface(), nullptr);
    // Pressing through the accessibility action must send the same Navigate as Space does.
    home->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(rig.store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(rig.store.sent[0].value).route, Route(Route::Home{}));
}

// Makes the views show the route, as the store does when a page is asked for.
void go(KeyboardRig& rig, Route route)
{
    rig.store.current.route = std::move(route);
    // Refreshing rebuilds the views from the new route; nothing here sends an action.
    rig.root.refresh();
    // Widgets added to a shown page show once the posted events are handled.
    QCoreApplication::processEvents();
}

// Shows the page the views last asked for.
void goWhereAsked(KeyboardRig& rig)
{
    // Only the last action counts; anything other than a Navigate throws, which fails the case
    // instead of guessing a page.
    if (rig.store.sent.empty() || !std::holds_alternative<Action::Navigate>(rig.store.sent.back().value))
        throw std::runtime_error("no page was asked for");
    go(rig, std::get<Action::Navigate>(rig.store.sent.back().value).route);
}

// Presses a key in the active window, through the same path as a real key: shortcuts first.
void pressIn(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Going through the QWindow lets the application's shortcut handling see the key before the
    // focused widget does.
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

template <class Widget> Widget& only(QWidget& inside, const QString& name = {})
{
    // With an empty name findChild matches any descendant of the type; a missing one throws so the
    // case fails with the type named.
    auto* found = inside.findChild<Widget*>(name);
    if (!found)
        throw std::runtime_error("no " + name.toStdString() + " on the page");
    return *found;
}

std::vector<Collection> albums(int count)
{
    std::vector<Collection> result;
    // Refs a.0 to a.(count-1), titles "Album i", artists "Artist i", so the first tile reads
    // "Album 0, Artist 0".
    for (int i = 0; i < count; ++i)
        result.emplace_back(ItemRef::library("a." + std::to_string(i)), ItemKind::album, "Album " + std::to_string(i),
                            "Artist " + std::to_string(i));
    return result;
}

// When a page opens, the keyboard goes straight to its title (or a control of its own), which a
// screen reader reads out, and the next Tab goes on into the page; a page chosen in the sidebar leaves
// the keyboard in the sidebar.
TEST(RootViewKeyboard, APageThatOpensTakesTheFocusOnItsTitle)
{
    // Every widget the focus moved to, by the name a screen reader reads out for it.
    std::vector<QString> announced;
    // Ends the listening with the test, however the test ends, before `announced` goes.
    QObject listener;
    QObject::connect(qApp, &QApplication::focusChanged, &listener, [&announced](QWidget*, QWidget* now) {
        // now is null when the focus leaves the application, which is not recorded.
        if (now)
            announced.push_back(now->accessibleName());
    });
    using Control = std::function<QWidget*(KeyboardRig&)>;
    const auto asked = [](KeyboardRig& rig) { goWhereAsked(rig); };
    // These cases set the route straight away instead of pressing the shortcut, so they check only
    // where the focus lands once the page has changed from the given control.
    const auto goTo = [](Route route) { return [route](KeyboardRig& rig) { go(rig, route); }; };
    const struct {
        const char* name;
        Route from;
        // The control the user is on; the window itself when it gives none.
        Control at;
        // Opens the page as the keys do.
        std::function<void(KeyboardRig&)> open;
        QString focused;
    } cases[] = {
        {"Return on an album tile", Route{Route::Library{LibraryTab::albums}},
         [](KeyboardRig& rig) -> QWidget* { return &only<TileGrid>(*rig.root.screen()); },
         [asked](KeyboardRig& rig) {
             // Right gives the grid a chosen tile before Return opens it; the expected name is the
             // first album's.
             pressIn(rig.root, Qt::Key_Right);
             pressIn(rig.root, Qt::Key_Return);
             asked(rig);
         },
         "Album 0, Artist 0"},
        {"Ctrl+1 from the song table", Route{Route::Library{LibraryTab::songs}},
         [](KeyboardRig& rig) -> QWidget* { return &only<QTableView>(*rig.root.screen(), "song-table"); },
         goTo(Route{Route::Home{}}), "Tonight, 3 songs in your library"},
        {"Ctrl+L with no control focused", Route{Route::Home{}}, [](KeyboardRig&) -> QWidget* { return nullptr; },
         goTo(Route{Route::Library{LibraryTab::songs}}), "Library"},
        {"Ctrl+0 from the transport bar", Route{Route::Library{LibraryTab::songs}},
         [](KeyboardRig& rig) -> QWidget* { return &only<QAbstractButton>(rig.root, "play-pause"); },
         goTo(Route{Route::NowPlaying{}}), "Amber, Artist of Amber"},
        {"Ctrl+[ out of Search", Route{Route::Search{}},
         [](KeyboardRig& rig) -> QWidget* { return &only<QWidget>(*rig.root.screen(), "search-field"); },
         goTo(Route{Route::Home{}}), "Tonight, 3 songs in your library"},
        {"Space on a sidebar item", Route{Route::Home{}},
         [](KeyboardRig& rig) -> QWidget* { return rig.root.sidebar().navigationItems()[1]; },
         [asked](KeyboardRig& rig) {
             pressIn(rig.root, Qt::Key_Space);
             asked(rig);
         },
         "Library, Ctrl+L"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh rig per case, so no focus, page or scroll position carries over from the one
        // before.
        KeyboardRig rig;
        rig.store.current.library.edit().albums = albums(3);
        // Home's recently played list gets the same three albums, so the Home cases have tiles to
        // show.
        rig.store.current.home.recentlyPlayed = albums(3);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.root, 60000));
        go(rig, test.from);
        QWidget* at = test.at(rig);
        (at ? at : &rig.root)->setFocus(Qt::TabFocusReason);
        // Cleared after the focus is placed, so only moves caused by opening the page are counted.
        announced.clear();
        test.open(rig);
        ASSERT_NE(rig.focus(), nullptr);
        EXPECT_EQ(rig.focus()->accessibleName(), test.focused);
        // A page opened from the sidebar must leave the focus where it was, so no focus change may
        // be recorded at all.
        if (rig.root.sidebar().isAncestorOf(rig.focus())) {
            EXPECT_TRUE(announced.empty()) << "the focus left the sidebar";
        } else {
            ASSERT_FALSE(announced.empty());
            EXPECT_EQ(announced.back(), test.focused);
            // Every widget the focus passed on the way must have had a name to read out.
            EXPECT_EQ(std::count(announced.begin(), announced.end(), QString()), 0)
                << "the focus passed by an unnamed widget";
            EXPECT_TRUE(rig.root.screen()->isAncestorOf(rig.focus()));
            // The first Tab after the title must stay inside the page, not jump to the transport
            // bar.
            pressIn(rig.root, Qt::Key_Tab);
            EXPECT_TRUE(rig.root.screen()->isAncestorOf(rig.focus()))
                << "Tab went on to " << nameOf(rig.focus()).toStdString();
        }
    }
}

QueueEntry queued(const std::string& title, bool yours = false)
{
    // One generator seeded with 7 is kept across calls, so each run gets the same sequence of ids.
    static std::mt19937_64 random(7);
    return QueueEntry{Uuid::random(random), song(title), yours};
}

// The queued song whose row is current, or "(none)", "(header)".
std::string currentSong(QueueTable& queue)
{
    const QModelIndex current = queue.currentIndex();
    if (!current.isValid())
        return "(none)";
    // A row with no entry is reported as a header.
    const QueueEntry* entry = queue.queue().entry(current.row());
    return entry ? std::string(entry->track.title()) : "(header)";
}

// Waits until a tile is wholly in the grid's view; the grid scrolls to it with a short animation.
bool tileInView(TileGrid& grid, int index)
{
    // Waits up to 60 seconds for the scroll animation; false when the tile never comes wholly into
    // view.
    return QTest::qWaitFor([&] { return grid.viewport()->rect().contains(grid.tileRect(index)); }, 60000);
}

// Keys as a user expects them where the focus is: a page, the control with the focus, a key, and
// what the key must leave behind (empty when it did).
TEST(RootViewKeyboard, KeysDoWhatTheirPlaceLeadsAUserToExpect)
{
    using Check = std::function<std::string(KeyboardRig&)>;
    const auto grid = [](KeyboardRig& rig) -> TileGrid& { return only<TileGrid>(*rig.root.screen()); };
    const auto table = [](KeyboardRig& rig) -> QTableView& {
        return only<QTableView>(*rig.root.screen(), "song-table");
    };
    const auto queue = [](KeyboardRig& rig) -> QueueTable& { return only<QueueTable>(*rig.root.screen()); };
    const auto sidebarItem = [](KeyboardRig& rig, std::size_t index) -> SidebarItem* {
        std::vector<SidebarItem*> items = rig.root.sidebar().navigationItems();
        const auto& playlists = rig.root.sidebar().playlistItems();
        items.insert(items.end(), playlists.begin(), playlists.end());
        // An index past the end gives the last item, so 99 stands for the last playlist.
        return index < items.size() ? items[index] : items.back();
    };
    // An empty string means the check passed; otherwise it names where the focus went.
    const auto focusIs = [](QWidget* expected) -> std::string {
        return QApplication::focusWidget() == expected
                   ? ""
                   : "the focus went to " + nameOf(QApplication::focusWidget()).toStdString();
    };
    const auto tileChosen = [grid](int expected) -> Check {
        return [grid, expected](KeyboardRig& rig) -> std::string {
            TileGrid& tiles = grid(rig);
            if (tiles.selected() != expected)
                return "tile " + std::to_string(tiles.selected().value_or(-1)) + " is chosen";
            return tileInView(tiles, expected) ? "" : "the chosen tile is out of view";
        };
    };
    const Route albumsTab{Route::Library{LibraryTab::albums}};
    const Route songsTab{Route::Library{LibraryTab::songs}};
    const Route nowPlaying{Route::NowPlaying{}};
    const struct {
        const char* name;
        Route route;
        // Puts the focus on the control the key goes to.
        std::function<void(KeyboardRig&)> focus;
        Qt::Key key;
        Check after;
    } cases[] = {
        {"End in the song table", songsTab,
         [table](KeyboardRig& rig) {
             table(rig).setFocus(Qt::TabFocusReason);
             // With three songs in the library the last row is 2.
             table(rig).selectRow(0);
         },
         Qt::Key_End,
         [table](KeyboardRig& rig) { return table(rig).currentIndex().row() == 2 ? "" : "not on the last row"; }},
        {"Home in the song table", songsTab,
         [table](KeyboardRig& rig) {
             table(rig).setFocus(Qt::TabFocusReason);
             table(rig).selectRow(2);
         },
         Qt::Key_Home,
         [table](KeyboardRig& rig) { return table(rig).currentIndex().row() == 0 ? "" : "not on the first row"; }},
        {"End in the grid", albumsTab, [grid](KeyboardRig& rig) { grid(rig).setFocus(Qt::TabFocusReason); },
         Qt::Key_End, tileChosen(59)},
        {"Home in the grid", albumsTab,
         [grid](KeyboardRig& rig) {
             grid(rig).setFocus(Qt::TabFocusReason);
             pressIn(rig.root, Qt::Key_End);
             // Home starts from the last tile so it has somewhere to move, and waiting for tile 59
             // lets the scroll settle before the key.
             tileInView(grid(rig), 59);
         },
         Qt::Key_Home, tileChosen(0)},
        {"PageDown in the grid", albumsTab, [grid](KeyboardRig& rig) { grid(rig).setFocus(Qt::TabFocusReason); },
         Qt::Key_PageDown,
         [grid](KeyboardRig& rig) -> std::string {
             TileGrid& tiles = grid(rig);
             // No choice counts as tile 0, which fails the top-row check.
             const int chosen = tiles.selected().value_or(0);
             // PageDown must move the choice at least one full row, so the chosen tile must be at
             // index columns or later.
             if (chosen < tiles.tileLayout().columns)
                 return "the chosen tile stayed in the top row";
             if (!tileInView(tiles, chosen))
                 return "the chosen tile is out of view";
             // A scroll value above 0 shows the view moved with the choice.
             return tiles.verticalScrollBar()->value() > 0 ? "" : "the page did not move";
         }},
        {"PageUp in the grid", albumsTab,
         [grid](KeyboardRig& rig) {
             grid(rig).setFocus(Qt::TabFocusReason);
             pressIn(rig.root, Qt::Key_End);
             tileInView(grid(rig), 59);
         },
         Qt::Key_PageUp,
         [grid](KeyboardRig& rig) -> std::string {
             TileGrid& tiles = grid(rig);
             const int chosen = tiles.selected().value_or(59);
             // With 5 columns the last row is tiles 55 to 59, so PageUp must choose tile 54 or
             // earlier; other column counts keep the same bound, columns below 59.
             if (chosen > 59 - tiles.tileLayout().columns)
                 return "the chosen tile stayed in the last row";
             return tileInView(tiles, chosen) ? "" : "the chosen tile is out of view";
         }},
        {"Down in the sidebar", songsTab,
         [sidebarItem](KeyboardRig& rig) { sidebarItem(rig, 0)->setFocus(Qt::TabFocusReason); }, Qt::Key_Down,
         [sidebarItem, focusIs](KeyboardRig& rig) { return focusIs(sidebarItem(rig, 1)); }},
        {"Down on the last playlist", songsTab,
         [sidebarItem](KeyboardRig& rig) { sidebarItem(rig, 99)->setFocus(Qt::TabFocusReason); }, Qt::Key_Down,
         [sidebarItem, focusIs](KeyboardRig& rig) { return focusIs(sidebarItem(rig, 99)); }},
        {"Up on Home", songsTab, [sidebarItem](KeyboardRig& rig) { sidebarItem(rig, 0)->setFocus(Qt::TabFocusReason); },
         Qt::Key_Up, [sidebarItem, focusIs](KeyboardRig& rig) { return focusIs(sidebarItem(rig, 0)); }},
        {"Right in the sidebar", songsTab,
         [sidebarItem](KeyboardRig& rig) { sidebarItem(rig, 2)->setFocus(Qt::TabFocusReason); }, Qt::Key_Right,
         [sidebarItem, focusIs](KeyboardRig& rig) { return focusIs(sidebarItem(rig, 2)); }},
        {"Tab into the queue", nowPlaying,
         [](KeyboardRig& rig) { only<QAbstractButton>(*rig.root.screen(), "repeat").setFocus(Qt::TabFocusReason); },
         Qt::Key_Tab,
         [queue, focusIs](KeyboardRig& rig) -> std::string {
             const std::string focus = focusIs(&queue(rig));
             return !focus.empty()                       ? focus
                    : currentSong(queue(rig)) == "Yours" ? ""
                                                         : currentSong(queue(rig)) + " is current";
         }},
        {"Up over the Next up header", nowPlaying,
         [queue](KeyboardRig& rig) {
             queue(rig).setFocus(Qt::TabFocusReason);
             // Row 3 lies below the Next up header; Up must pass over the header and make Yours
             // current instead of stopping on it.
             queue(rig).setCurrentIndex(queue(rig).queue().index(3));
         },
         Qt::Key_Up,
         [queue](KeyboardRig& rig) -> std::string {
             return currentSong(queue(rig)) == "Yours" ? "" : currentSong(queue(rig)) + " is current";
         }},
        {"Delete in the queue", nowPlaying,
         [queue](KeyboardRig& rig) {
             queue(rig).setFocus(Qt::TabFocusReason);
             queue(rig).setCurrentIndex(queue(rig).queue().index(3));
         },
         Qt::Key_Delete,
         [queue, focusIs](KeyboardRig& rig) -> std::string {
             // The store removes it, and the table shows the queue it gets back.
             if (rig.store.sent.empty() ||
                 !std::holds_alternative<Action::RemoveFromQueue>(rig.store.sent.back().value))
                 return "nothing was removed";
             auto& upNext = rig.store.current.playback.upNext;
             // Acts as the store would: drops Second, the entry on row 3, and refreshes, after
             // which the row that followed it, Third, must be current.
             upNext.erase(upNext.begin() + 1);
             rig.root.refresh();
             const std::string focus = focusIs(&queue(rig));
             return !focus.empty()                       ? focus
                    : currentSong(queue(rig)) == "Third" ? ""
                                                         : currentSong(queue(rig)) + " is current";
         }},
        {"Space on the spectrum", nowPlaying,
         [](KeyboardRig& rig) { only<SpectrumView>(*rig.root.screen()).setFocus(Qt::TabFocusReason); }, Qt::Key_Space,
         [](KeyboardRig& rig) -> std::string {
             SpectrumView& spectrum = only<SpectrumView>(*rig.root.screen());
             const std::vector<QWidget*> stops = TabOrder::controls(*rig.root.screen());
             if (std::find(stops.begin(), stops.end(), &spectrum) == stops.end())
                 return "Tab does not reach the spectrum";
             // Space must switch the spectrum into its scope mode, and the spectrum must be one of
             // the page's Tab stops.
             return spectrum.mode() == SpectrumView::Mode::scope ? "" : "still the spectrum";
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        KeyboardRig rig;
        // 60 albums so the grid scrolls, a second playlist so the sidebar ends on a playlist, a
        // local file playing, and three queued entries with only the first marked as yours.
        rig.store.current.library.edit().albums = albums(60);
        rig.store.current.library.edit().playlists.emplace_back(ItemRef::library("p.2"), ItemKind::playlist, "Rain",
                                                                "Playlist");
        rig.store.current.playback.current =
            Track(ItemRef::local(Url::fromLocalPath("/music/a.flac")), "Local", "Artist", "Album", 200);
        rig.store.current.playback.upNext = {queued("Yours", true), queued("Second"), queued("Third")};
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.root, 60000));
        go(rig, test.route);
        test.focus(rig);
        // Cleared after focusing, so what follows holds only actions sent by the key itself.
        rig.store.sent.clear();
        pressIn(rig.root, test.key);
        EXPECT_EQ(test.after(rig), "");
    }
}

TEST(RootViewKeyboard, EscapeClosesKeyboardShortcuts)
{
    ShortcutsPanel::show();
    QWidget* panel = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == "Keyboard Shortcuts")
            panel = window;
    ASSERT_NE(panel, nullptr);
    // The panel lives on with the process: the next test starts without it whatever happens here.
    const auto hiding = qScopeGuard([panel] { panel->hide(); });
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel, 60000));
    pressIn(*panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace qf
