/*
 * Tests LibraryView through a RecordingStore. On the songs tab it checks the count caption, a
 * shuffle that is enabled only when there are songs, and sort buttons that colour the current sort
 * and send SortSongs. It then checks that the tab buttons send Navigate without switching the
 * page. The test itself switches tabs with setTab and refresh, as the store's reply would. It also
 * checks how the tabs are announced to accessibility, and that the song table stages a shuffle
 * each time it is shown, counted in store.stagings.
 */
#include "app/ui/screens/LibraryView.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/screens/CaptionButton.h"
#include "app/ui/screens/LibrarySongs.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/tables/SongTable.h"
#include "app/ui/tables/TileGrid.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAccessible>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(LibraryView, TheSongsTabCountsSortsAndShufflesOnlyWithSongs)
{
    RecordingStore store;
    LibraryView library(store, LibraryTab::songs);
    LibrarySongs* songs = library.songs();
    ASSERT_NE(songs, nullptr);
    // With no library, the count reads 0 and shuffle is disabled.
    EXPECT_FALSE(songs->shuffle().isEnabled());
    EXPECT_EQ(songs->count().text(), QStringLiteral("0 SONGS \u00b7 SORT"));
    EXPECT_EQ(songs->shuffle().objectName(), QStringLiteral("shuffle-library"));

    store.current.library = Library{test::songs(1234), {}, {}, {}};
    store.current.songSort = SongSort::dateAdded;
    // The library and the sort are read only on refresh.
    library.refresh();
    EXPECT_TRUE(songs->shuffle().isEnabled());
    EXPECT_EQ(songs->count().text(), QStringLiteral("1234 SONGS \u00b7 SORT"));
    EXPECT_EQ(songs->table().songs().tracks().size(), 1234u);
    songs->shuffle().click();
    // Shuffling the library goes through its own store call, counted apart from the sent actions.
    EXPECT_EQ(store.shuffleLibraryCalls, 1);

    CaptionButton& dateAdded = songs->sortButton(SongSort::dateAdded);
    EXPECT_EQ(dateAdded.objectName(), QStringLiteral("sort-dateAdded"));
    EXPECT_EQ(dateAdded.accessibleName(), QStringLiteral("Sort by date added"));
    EXPECT_EQ(dateAdded.text(), QStringLiteral("DATE ADDED"));
    // Only the current sort uses the accent colour; the others are muted.
    EXPECT_EQ(dateAdded.color(), Theme::accent());
    EXPECT_EQ(songs->sortButton(SongSort::title).color(), Theme::muted());
    // The click only sends the request, and the store decides the new sort.
    dateAdded.click();
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::SortSongs>(store.sent[0].value).sort, SongSort::dateAdded);
}

TEST(LibraryView, TabsNavigateAndTheSongTableStagesAShuffleEachTimeItShows)
{
    RecordingStore store;
    store.current.library = Library{test::songs(3), {test::collection("Blue")}, {}, {}};
    LibraryView library(store, LibraryTab::songs);
    library.resize(900, 600);
    library.show();
    // Showing the songs tab stages a shuffle of the whole library, with an empty selection,
    // exactly once.
    ASSERT_EQ(store.stagings.size(), 1u);
    EXPECT_TRUE(store.stagings[0].selection.empty());
    EXPECT_TRUE(store.stagings[0].shuffle);

    CaptionButton& albums = library.tabButton(LibraryTab::albums);
    EXPECT_EQ(albums.objectName(), QStringLiteral("library-tab-albums"));
    EXPECT_EQ(albums.accessibleName(), QStringLiteral("Albums"));
    EXPECT_EQ(albums.text(), QStringLiteral("ALBUMS"));
    EXPECT_EQ(library.tabButton(LibraryTab::songs).color(), Theme::accent());
    // A tab click sends Navigate to the albums route but leaves the page on songs.
    albums.click();
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(store.sent[0].value).route, Route(Route::Library{LibraryTab::albums}));

    library.setTab(LibraryTab::albums);
    library.refresh();
    // After the switch, the songs widget is gone and the grid holds the library's albums.
    EXPECT_EQ(library.songs(), nullptr);
    ASSERT_NE(library.grid(), nullptr);
    EXPECT_EQ(library.grid()->items(), store.current.library->albums);
    EXPECT_EQ(albums.color(), Theme::accent());
    // Announced as buttons, the current one selected: no check box, nothing to toggle.
    for (const LibraryTab tab : {LibraryTab::albums, LibraryTab::songs}) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&library.tabButton(tab));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->role(), QAccessible::Button);
        EXPECT_FALSE(element->state().checkable);
        EXPECT_FALSE(element->state().checked);
        EXPECT_TRUE(element->state().selectable);
        EXPECT_EQ(element->state().selected, tab == LibraryTab::albums);
        ASSERT_NE(element->actionInterface(), nullptr);
        EXPECT_FALSE(element->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    }
    // Pressing a tab through accessibility sends Navigate just like a click.
    QAccessible::queryAccessibleInterface(&library.tabButton(LibraryTab::artists))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(store.sent.size(), 2u);
    EXPECT_EQ(std::get<Action::Navigate>(store.sent[1].value).route, Route(Route::Library{LibraryTab::artists}));

    library.setTab(LibraryTab::songs);
    // The staging happens once the event loop runs after the song table shows again, making two in
    // all.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.stagings.size(), 2u);
}

} // namespace
} // namespace qf
