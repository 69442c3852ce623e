/*
 * Tests the Sidebar against a RecordingStore. It shows four fixed navigation items, then one item
 * per playlist in `library.playlists`. Which item is lit depends only on the store's route, and
 * clicks only send Navigate actions.
 */
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/SidebarItem.h"
#include "app/ui/testing/RecordingStore.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A playlist Collection with a library reference, as the sidebar's playlist list expects.
Collection playlist(const std::string& id, const std::string& title)
{
    return Collection(ItemRef::library(id), ItemKind::playlist, title, "Playlist");
}

// The active flags with the navigation items first and the playlists after, so index 4 onward are
// playlists.
std::vector<bool> activeStates(const Sidebar& sidebar)
{
    std::vector<bool> states;
    for (const SidebarItem* item : sidebar.navigationItems())
        states.push_back(item->isActive());
    for (const SidebarItem* item : sidebar.playlistItems())
        states.push_back(item->isActive());
    return states;
}

TEST(Sidebar, LabelsEndInTheRealKeysAndEveryItemIsFoundByItsIdentifier)
{
    RecordingStore store;
    store.current.library.edit().playlists = {playlist("p.1", "Evening"), playlist("p.2", "Rain")};
    Sidebar sidebar(store);
    std::vector<QString> labels;
    for (const SidebarItem* item : sidebar.navigationItems())
        labels.push_back(item->accessibleName());
    for (const SidebarItem* item : sidebar.playlistItems())
        labels.push_back(item->accessibleName());
    // Navigation labels end in their shortcut; playlist labels are the bare title.
    EXPECT_EQ(labels, (std::vector<QString>{"Home, Ctrl+1", "Library, Ctrl+L", "Search, Ctrl+F", "Now Playing, Ctrl+0",
                                            "Evening", "Rain"}));
    // All six items share one object name, so a search by that name finds them all.
    EXPECT_EQ(sidebar.findChildren<SidebarItem*>(QStringLiteral("sidebar-item")).size(), 6);
}

TEST(Sidebar, LightsTheItemOfTheRoute)
{
    RecordingStore store;
    const Collection evening = playlist("p.1", "Evening");
    store.current.library.edit().playlists = {evening};
    Sidebar sidebar(store);
    // The default route lights Home.
    EXPECT_EQ(activeStates(sidebar), (std::vector<bool>{true, false, false, false, false}));

    // Every library tab lights the single Library item.
    for (const LibraryTab tab : allLibraryTabs) {
        store.current.route = Route::Library{tab};
        sidebar.refresh();
        EXPECT_EQ(activeStates(sidebar), (std::vector<bool>{false, true, false, false, false})) << rawValue(tab);
    }
    store.current.route = Route::Collection{evening};
    sidebar.refresh();
    // A collection route lights the playlist whose Collection it carries.
    EXPECT_EQ(activeStates(sidebar), (std::vector<bool>{false, false, false, false, true}));
    // An album, or the same playlist with other details, lights nothing.
    Collection renamed = evening;
    renamed.setTitle("Late evening");
    store.current.route = Route::Collection{renamed};
    sidebar.refresh();
    // Matching needs the whole Collection to be equal: the same reference with a new title matches
    // no item.
    EXPECT_EQ(activeStates(sidebar), (std::vector<bool>(5, false)));
    store.current.route = Route::NowPlaying{};
    sidebar.refresh();
    EXPECT_EQ(activeStates(sidebar), (std::vector<bool>{false, false, false, true, false}));
    // The lit Now Playing item also reports itself checked.
    EXPECT_TRUE(sidebar.navigationItems()[3]->isChecked());
}

TEST(Sidebar, ClicksNavigateLibraryAlwaysToSongs)
{
    RecordingStore store;
    const Collection evening = playlist("p.1", "Evening");
    // The current route is on albums, yet the click below still asks for songs.
    store.current.route = Route::Library{LibraryTab::albums};
    store.current.library.edit().playlists = {evening};
    Sidebar sidebar(store);
    for (SidebarItem* item : sidebar.navigationItems())
        item->click();
    sidebar.playlistItems()[0]->click();
    std::vector<Route> routes;
    // `std::get` throws on any sent action other than Navigate, which fails the test.
    for (const Action& action : store.sent)
        routes.push_back(std::get<Action::Navigate>(action.value).route);
    EXPECT_EQ(routes, (std::vector<Route>{Route::Home{}, Route::Library{LibraryTab::songs}, Route::Search{},
                                          Route::NowPlaying{}, Route::Collection{evening}}));
    // The state alone lights an item; the click did not.
    EXPECT_FALSE(sidebar.navigationItems()[0]->isActive());
}

TEST(Sidebar, AnEmptyPlaylistListStillShowsItsCaption)
{
    RecordingStore store;
    Sidebar sidebar(store);
    // No playlists gives no playlist items.
    EXPECT_TRUE(sidebar.playlistItems().empty());
    bool captionFound = false;
    for (const QLabel* label : sidebar.findChildren<QLabel*>())
        captionFound = captionFound || label->text() == QStringLiteral("PLAYLISTS");
    EXPECT_TRUE(captionFound);

    store.current.library.edit().playlists = {playlist("p.1", "Evening")};
    // `refresh` rebuilds the playlist items from the new list.
    sidebar.refresh();
    ASSERT_EQ(sidebar.playlistItems().size(), 1u);
    EXPECT_EQ(sidebar.playlistItems()[0]->text(), QStringLiteral("Evening"));
}

} // namespace
} // namespace qf
