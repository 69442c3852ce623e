/*
 * Drives Reducer::reduce over one AppState and a seeded RandomEngine, checking both the state left
 * behind and the effects returned, through which the reducer asks for loads, searches, writes and
 * saves. The tests cover a restore in two stages (an outline first, long lists later), collection
 * loads and catalog searches whose failures are kept apart from empty answers, and navigation with
 * a back stack. They also cover provisional playlists, which the service's answer replaces and a
 * failed write removes, and love flags, which turn at once and revert only when the failing write
 * is still the latest choice. Actions are sent in order, and each test relies on the state earlier
 * actions left.
 */
#include "core/LibraryReducer.h"
#include "core/Reducer.h"
#include "core/Snapshot.h"

#include "QueueFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace qf::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a library playlist with the subtitle "Playlist", no artwork and the trailing flag set to
// true; its ref is ItemRef::library(raw).
Collection playlist(const std::string& raw, const std::string& title)
{
    return Collection(ItemRef::library(raw), ItemKind::playlist, title, "Playlist", std::nullopt, true);
}

// Keeps the order of the collections, so ElementsAre can check how playlists were merged and
// ordered.
std::vector<std::string> titlesOf(const std::vector<Collection>& collections)
{
    std::vector<std::string> result;
    for (const Collection& c : collections) {
        result.push_back(c.title());
    }
    return result;
}

class LibraryReducerTest : public ::testing::Test {
protected:
    // Every call reduces into the same fixture state, so a test's actions add up. The time
    // defaults to 1000, and the fixed seed makes any random choice repeat from run to run.
    std::vector<Effect> reduce(Action action, double at = 1000) { return Reducer::reduce(state, action, at, random); }

    AppState state;
    RandomEngine random{11};
};

// A restore rebuilds what was on screen without asking the service for anything.
TEST_F(LibraryReducerTest, RestoredRebuildsTheVisibleStatePausedAndAsksForNothing)
{
    Snapshot snapshot;
    snapshot.library.songs = tracks({"b", "a"});
    snapshot.nowPlaying = track("now");
    snapshot.upNext = tracks({"x", "y"});
    snapshot.elapsed = 42;
    snapshot.shuffle = true;
    snapshot.repeatMode = RepeatMode::one;
    snapshot.createdPlaylists = std::vector{playlist("p9", "Made here")};
    state.search.query = "kept";

    // The restore returns no effects: no load, no save and no playback start.
    EXPECT_THAT(reduce(Action::Restored{snapshot}, 500), IsEmpty());
    EXPECT_EQ(*state.library, snapshot.library); // as stored, not re-sorted
    EXPECT_TRUE(state.libraryLoaded);
    EXPECT_EQ(state.createdPlaylists, *snapshot.createdPlaylists);
    // The restored now-playing track comes back paused, not playing.
    EXPECT_EQ(state.playback.status, PlaybackStatus::paused);
    // The saved 42 seconds of elapsed time are stamped with 500, the time passed to this reduce
    // call.
    EXPECT_EQ(state.playback.position, (Position{42, 500, 0}));
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("x", "y"));
    EXPECT_TRUE(state.playback.shuffle);
    EXPECT_EQ(state.playback.repeatMode, RepeatMode::one);
    // generation keeps its initial 0 through a restore.
    EXPECT_EQ(state.playback.generation, 0);
    // Restoring does not touch the query already typed.
    EXPECT_EQ(state.search.query, "kept");
}

TEST_F(LibraryReducerTest, RestoredWithOnlyArtistsAndNoTrackIsNotALoadedLibrary)
{
    Snapshot snapshot;
    snapshot.library.artists = {Collection(ItemRef::library("r1"), ItemKind::artist, "Artist", "")};
    reduce(Action::Restored{snapshot});
    EXPECT_EQ(state.library->artists.size(), 1u);
    // Artists alone do not make a loaded library, just as Library::isEmpty ignores artists.
    EXPECT_FALSE(state.libraryLoaded);
    // With no now-playing track, playback stays stopped rather than paused.
    EXPECT_EQ(state.playback.status, PlaybackStatus::stopped);
    EXPECT_THAT(state.createdPlaylists, IsEmpty());
}

// A launch restores the playlists, Home and queue first, and the songs, albums and artists after
// its first frame; a library loaded from the service meanwhile is newer and stays.
TEST_F(LibraryReducerTest, LongListsRestoredLaterFillTheLibraryUnlessALoadCameFirst)
{
    Snapshot outline;
    outline.library.playlists = {playlist("p1", "Mix")};
    const Library longLists{tracks({"b", "a"}), {}, {}, {}};
    state.search.query = "a";

    // The 2 passed with the outline is kept in restoringSongs while the long lists are
    // outstanding. Here it matches the two songs that follow.
    EXPECT_THAT(reduce(Action::Restored{outline, 2}), IsEmpty());
    // The outline's playlist alone is enough for the library to count as loaded before the songs
    // arrive.
    EXPECT_TRUE(state.libraryLoaded);
    EXPECT_EQ(state.restoringSongs, std::optional<std::size_t>(2));
    // The long lists arrive without effects and end the restore, which clears restoringSongs.
    EXPECT_THAT(reduce(Action::LibraryRestored{longLists}), IsEmpty());
    EXPECT_FALSE(state.restoringSongs);
    EXPECT_EQ(state.library->songs, longLists.songs); // as stored
    // longLists holds no playlists, yet the outline's playlist survives rather than being emptied.
    EXPECT_EQ(titlesOf(state.library->playlists), std::vector<std::string>{"Mix"});
    // The search under way now finds the songs.
    EXPECT_THAT(titles(state.search.library), ::testing::Contains("a"));

    // Long lists that could not be read leave what the outline had; nothing at all is not a library.
    // The user is told, and nothing is saved over the file until a library load succeeds, however
    // much the outline holds.
    AppState failed;
    // failed is a fresh AppState, apart from the fixture's state, so this scenario starts clean.
    Reducer::reduce(failed, Action::Restored{outline, 2}, 1000, random);
    EXPECT_TRUE(failed.libraryLoaded);
    // A LibraryRestored with no library stands for long lists that could not be read.
    Reducer::reduce(failed, Action::LibraryRestored{}, 1000, random);
    EXPECT_TRUE(failed.libraryLoaded);
    EXPECT_FALSE(failed.restoringSongs);
    EXPECT_EQ(titlesOf(failed.library->playlists), std::vector<std::string>{"Mix"});
    EXPECT_TRUE(failed.savedLibraryUnreadable);
    EXPECT_EQ(failed.notice, std::string(LibraryReducer::savedLibraryUnreadableNotice));
    // While savedLibraryUnreadable is set, the state is not worth saving, so the outline alone
    // never overwrites the saved file.
    EXPECT_FALSE(Snapshot::isWorthSaving(failed));
    // A failed service load keeps the flag and keeps the unreadable-file message within the notice
    // rather than replacing it.
    Reducer::reduce(failed, Action::LibraryLoadFailed{"offline"}, 1000, random);
    EXPECT_TRUE(failed.savedLibraryUnreadable);
    EXPECT_NE(failed.notice->find(LibraryReducer::savedLibraryUnreadableNotice), std::string::npos) << *failed.notice;
    // Only a successful service load clears the flag and makes the state worth saving again.
    Reducer::reduce(failed, Action::LibraryLoaded{Library{tracks({"fresh"}), {}, {}, {}}}, 1000, random);
    EXPECT_FALSE(failed.savedLibraryUnreadable);
    EXPECT_TRUE(Snapshot::isWorthSaving(failed));

    AppState empty;
    // With an empty snapshot and 0 outstanding, an empty Library is no failure: nothing marks the
    // library as loaded or the file as unreadable.
    Reducer::reduce(empty, Action::Restored{Snapshot{}, 0}, 1000, random);
    Reducer::reduce(empty, Action::LibraryRestored{Library{}}, 1000, random);
    EXPECT_FALSE(empty.libraryLoaded);
    EXPECT_FALSE(empty.savedLibraryUnreadable);

    AppState loaded;
    Reducer::reduce(loaded, Action::Restored{outline, 2}, 1000, random);
    // A service load that lands mid-restore ends the restore at once, which clears restoringSongs.
    Reducer::reduce(loaded, Action::LibraryLoaded{Library{tracks({"fresh"}), {}, {}, {}}}, 1000, random);
    EXPECT_FALSE(loaded.restoringSongs);
    Reducer::reduce(loaded, Action::LibraryRestored{longLists}, 1000, random);
    // The late long lists are dropped, and the newer loaded songs stay.
    EXPECT_THAT(titles(loaded.library->songs), ElementsAre("fresh"));
}

// A failed load is kept apart from an empty collection: its page can say so, and opening it again,
// going back to it or Retry on it tries again.
TEST_F(LibraryReducerTest, AFailedCollectionLoadIsKeptApartAndTriedAgain)
{
    const Collection mix = playlist("p1", "Mix");
    state.auth = AuthStatus::authorized;
    const std::vector<Effect> load{Effect::LoadCollection{mix}};
    reduce(Action::Navigate{Route::Collection{mix}});
    // A load that carries an error stores no track list, so the page can tell it apart from an
    // empty playlist. The message is kept under the collection's ref.
    reduce(Action::CollectionLoaded{mix.ref(), {}, "The network connection was lost."});
    EXPECT_FALSE(state.collectionTracks->contains(mix.ref()));
    EXPECT_EQ(state.collectionFailures.at(mix.ref()), "The network connection was lost.");

    // Retry on the open collection asks for the load again and clears the stored failure.
    EXPECT_EQ(reduce(Action::Retry{}), load);
    EXPECT_FALSE(state.collectionFailures.contains(mix.ref()));

    reduce(Action::CollectionLoaded{mix.ref(), {}, "Once more."});
    reduce(Action::Navigate{Route::Home{}});
    // Going back to a collection whose load failed loads it again.
    EXPECT_EQ(reduce(Action::Back{}), load);
    reduce(Action::CollectionLoaded{mix.ref(), {}, "And again."});
    reduce(Action::Navigate{Route::Home{}});
    // Opening it anew also reloads it and clears the failure.
    EXPECT_EQ(reduce(Action::Navigate{Route::Collection{mix}}), load);
    EXPECT_FALSE(state.collectionFailures.contains(mix.ref()));

    // A successful load leaves no failure behind.
    reduce(Action::CollectionLoaded{mix.ref(), tracks({"x"})});
    EXPECT_FALSE(state.collectionFailures.contains(mix.ref()));
    reduce(Action::Navigate{Route::Home{}});
    // Once the collection holds tracks, going back to it asks for nothing, and Retry has nothing
    // to redo.
    EXPECT_THAT(reduce(Action::Back{}), IsEmpty());
    EXPECT_THAT(reduce(Action::Retry{}), IsEmpty());
}

// A failed catalog search is no answer of nothing found: it is shown as a failure until the next
// keystroke or Retry searches again.
TEST_F(LibraryReducerTest, AFailedCatalogSearchIsKeptApartAndTriedAgain)
{
    state.auth = AuthStatus::authorized;
    reduce(Action::Navigate{Route::Search{}});
    // The trailing space is trimmed, which is why the results for "moon" below are accepted.
    reduce(Action::SearchChanged{"moon "});
    reduce(Action::CatalogResults{"moon", tracks({"a"}), {}});
    reduce(Action::SearchChanged{"moons"});
    // An answer for the current query that carries an error is recorded as a failure, not as an
    // empty result.
    reduce(Action::CatalogResults{"moons", {}, {}, "The request timed out."});
    EXPECT_EQ(state.search.catalogFailure, "The request timed out.");
    // No songs remain from the earlier query while the failure shows.
    EXPECT_THAT(state.search.catalogSongs, IsEmpty());
    EXPECT_FALSE(state.search.catalogPending);

    // Retry searches the current query again, clears the failure and marks the search pending.
    EXPECT_EQ(reduce(Action::Retry{}), std::vector<Effect>{Effect::SearchCatalog{"moons"}});
    EXPECT_EQ(state.search.catalogFailure, std::nullopt);
    EXPECT_TRUE(state.search.catalogPending);
    reduce(Action::CatalogResults{"moons", {}, {}, "The request timed out."});

    // A new keystroke searches and clears the failure without needing Retry.
    EXPECT_EQ(reduce(Action::SearchChanged{"moonst"}), std::vector<Effect>{Effect::SearchCatalog{"moonst"}});
    EXPECT_EQ(state.search.catalogFailure, std::nullopt);
    // A successful answer with no songs is nothing found, not a failure.
    reduce(Action::CatalogResults{"moonst", {}, {}});
    EXPECT_EQ(state.search.catalogFailure, std::nullopt);
    // With no failure standing, Retry asks for nothing.
    EXPECT_THAT(reduce(Action::Retry{}), IsEmpty());
}

TEST_F(LibraryReducerTest, NavigationKeepsABackStackAndLoadsUnknownCollections)
{
    const Collection mix = playlist("p1", "Mix");
    EXPECT_THAT(reduce(Action::Navigate{Route::Home{}}), IsEmpty());
    EXPECT_THAT(state.backStack, IsEmpty());

    // A collection with no cached tracks is loaded on arrival.
    EXPECT_EQ(reduce(Action::Navigate{Route::Collection{mix}}), std::vector<Effect>{Effect::LoadCollection{mix}});
    reduce(Action::CollectionLoaded{mix.ref(), {}});
    reduce(Action::Navigate{Route::Library{LibraryTab::albums}});
    // A collection that turned out empty counts as loaded.
    EXPECT_THAT(reduce(Action::Navigate{Route::Collection{mix}}), IsEmpty());
    // The stack holds Home, the collection and the albums tab, each pushed as the next route
    // replaced it.
    EXPECT_EQ(state.backStack.size(), 3u);

    // Each Back pops the latest entry, so the albums tab comes first.
    reduce(Action::Back{});
    EXPECT_EQ(state.route, Route(Route::Library{LibraryTab::albums}));
    reduce(Action::Back{});
    reduce(Action::Back{});
    EXPECT_EQ(state.route, Route(Route::Home{}));
    // Back on an empty stack leaves the route as it is rather than failing.
    reduce(Action::Back{});
    EXPECT_EQ(state.route, Route(Route::Home{}));
    EXPECT_THAT(state.backStack, IsEmpty());
}

TEST_F(LibraryReducerTest, LibraryLoadKeepsCreatedAndProvisionalPlaylistsAndSortsSongs)
{
    state.songSort = SongSort::title;
    // No PlaylistCreated follows for Waiting, so it stays provisional.
    reduce(Action::CreatePlaylist{"Waiting", tracks({"w"})});
    reduce(Action::CreatePlaylist{"Made", {}});
    // The service's answer swaps the pending entry for the real playlist p2, and Made is recorded
    // as created.
    reduce(Action::PlaylistCreated{Reducer::pendingPlaylistRef("Made"), playlist("p2", "Made")});
    reduce(Action::CreatePlaylist{"Second", {}});
    reduce(Action::PlaylistCreated{Reducer::pendingPlaylistRef("Second"), playlist("p3", "Second")});
    state.search.query = "c";

    Library loaded;
    loaded.songs = tracks({"c", "b", "a"});
    loaded.playlists = {playlist("p1", "Old"), playlist("p2", "Made")};
    // A library load asks for a snapshot to be saved.
    EXPECT_EQ(reduce(Action::LibraryLoaded{loaded}), std::vector<Effect>{Effect::SaveSnapshot{}});

    // The loaded songs come in as c, b, a and are sorted by title, because songSort is title.
    EXPECT_THAT(titles(state.library->songs), ElementsAre("a", "b", "c"));
    // The service's playlists come first in their own order. They are followed by Second, which
    // the load lacks, and then the provisional Waiting. Made is in the load, so it appears once.
    EXPECT_THAT(titlesOf(state.library->playlists), ElementsAre("Old", "Made", "Second", "Waiting"));
    // Made leaves createdPlaylists because the service now lists it. Second stays, since the load
    // did not include it.
    EXPECT_THAT(titlesOf(state.createdPlaylists), ElementsAre("Second"));
    EXPECT_TRUE(state.libraryLoaded);
    // The search for "c" is run again over the newly loaded songs.
    EXPECT_THAT(titles(state.search.library), ElementsAre("c"));

    reduce(Action::SortSongs{SongSort::dateAdded});
    EXPECT_EQ(state.songSort, SongSort::dateAdded);
    EXPECT_THAT(titles(state.search.library), ElementsAre("c")); // search results stay as they were
}

TEST_F(LibraryReducerTest, SearchAsksTheCatalogForTheTrimmedQuery)
{
    Library library;
    library.songs = tracks({"moon", "sun"});
    library.albums = {Collection(ItemRef::library("al"), ItemKind::album, "Other", "Moon Live")};
    reduce(Action::LibraryLoaded{library});

    // The catalog is asked for the trimmed query, and the library is searched at once.
    EXPECT_EQ(reduce(Action::SearchChanged{" moon "}), std::vector<Effect>{Effect::SearchCatalog{"moon"}});
    EXPECT_TRUE(state.search.catalogPending);
    EXPECT_THAT(titles(state.search.library), ElementsAre("moon"));
    // The album titled Other matches through its subtitle, so collection search looks beyond
    // titles.
    EXPECT_THAT(titlesOf(state.search.libraryCollections), ElementsAre("Other"));
    // Tabs and every Unicode space separator are trimmed; line breaks are not.
    EXPECT_EQ(reduce(Action::SearchChanged{"\t moon\u00a0\u3000"}), std::vector<Effect>{Effect::SearchCatalog{"moon"}});
    EXPECT_EQ(reduce(Action::SearchChanged{"moon\n"}), std::vector<Effect>{Effect::SearchCatalog{"moon\n"}});

    // Bytes that are not UTF-8 are kept, not trimmed past.
    EXPECT_EQ(reduce(Action::SearchChanged{" \xff moon\xe2"}),
              std::vector<Effect>{Effect::SearchCatalog{"\xff moon\xe2"}});

    state.search.catalogSongs = tracks({"old"});
    state.search.suggestions = {"old"};
    // A blank query clears the results, suggestions and pending mark and asks the catalog for
    // nothing. The raw text stays as typed.
    EXPECT_THAT(reduce(Action::SearchChanged{"   "}), IsEmpty());
    EXPECT_EQ(state.search.query, "   ");
    EXPECT_THAT(state.search.library, IsEmpty());
    EXPECT_THAT(state.search.catalogSongs, IsEmpty());
    EXPECT_THAT(state.search.suggestions, IsEmpty());
    EXPECT_FALSE(state.search.catalogPending);
}

TEST_F(LibraryReducerTest, CatalogAnswersForAnOlderQueryAreDropped)
{
    reduce(Action::SearchChanged{" moon "});
    // Results for "Moon" are dropped because they do not equal the trimmed query "moon": case
    // counts.
    reduce(Action::CatalogResults{"Moon", tracks({"wrong"}), {}});
    EXPECT_TRUE(state.search.catalogPending);
    EXPECT_THAT(state.search.catalogSongs, IsEmpty());

    // Suggestions equal to the query apart from case are left out, leaving moonlight. The
    // suggested songs fill the list meanwhile and end the pending state.
    reduce(Action::CatalogSuggestions{"moon", {"Moon", "moonlight", "MOON"}, tracks({"suggested"}), {}});
    EXPECT_THAT(state.search.suggestions, ElementsAre("moonlight"));
    EXPECT_THAT(titles(state.search.catalogSongs), ElementsAre("suggested"));
    EXPECT_FALSE(state.search.catalogPending);

    // Real results replace the songs that came with the suggestions.
    reduce(Action::CatalogResults{"moon", tracks({"result"}), {}});
    EXPECT_THAT(titles(state.search.catalogSongs), ElementsAre("result"));
    // Once results stand, later suggestions no longer replace them.
    reduce(Action::CatalogSuggestions{"moon", {}, tracks({"late"}), {}});
    EXPECT_THAT(titles(state.search.catalogSongs), ElementsAre("result"));
}

TEST_F(LibraryReducerTest, CreatingAPlaylistShowsItAtOnceUntilTheServiceAnswers)
{
    const ItemRef pending = Reducer::pendingPlaylistRef("Mix");
    EXPECT_TRUE(Reducer::isPending(pending));
    // A catalog ref or a differently cased raw value is not pending, so isPending depends on both
    // the kind and the exact text.
    EXPECT_FALSE(Reducer::isPending(ItemRef::catalog("pending:Mix")));
    EXPECT_FALSE(Reducer::isPending(ItemRef::library("Pending:Mix")));

    EXPECT_EQ(reduce(Action::CreatePlaylist{"Mix", tracks({"a"})}),
              std::vector<Effect>{(Effect::CreatePlaylist{"Mix", tracks({"a"})})});
    // The same name gives the same pending ref, so the cached tracks b replace a, while the list
    // gains a second entry.
    reduce(Action::CreatePlaylist{"Mix", tracks({"b"})});
    ASSERT_EQ(state.library->playlists.size(), 2u);
    EXPECT_EQ(state.library->playlists[0], Collection(pending, ItemKind::playlist, "Mix", "Playlist"));
    EXPECT_THAT(titles(state.collectionTracks->at(pending)), ElementsAre("b"));

    reduce(Action::Navigate{Route::Collection{state.library->playlists[0]}});
    const Collection real = playlist("p7", "Mix");
    // The answer swaps in the real playlist, moves the cached tracks to its ref, records it as
    // created, points the open route at it and asks for a save.
    EXPECT_EQ(reduce(Action::PlaylistCreated{pending, real}), std::vector<Effect>{Effect::SaveSnapshot{}});
    EXPECT_EQ(state.library->playlists[0], real);
    // Only the first entry with the pending ref is replaced, and the duplicate stays provisional.
    EXPECT_TRUE(Reducer::isPending(state.library->playlists[1].ref()));
    EXPECT_THAT(titles(state.collectionTracks->at(real.ref())), ElementsAre("b"));
    EXPECT_FALSE(state.collectionTracks->contains(pending));
    EXPECT_THAT(state.createdPlaylists, ElementsAre(real));
    EXPECT_EQ(state.route, Route(Route::Collection{real}));

    // Without provisional tracks, the real playlist has no cached list afterwards either.
    const Collection other = playlist("p8", "Other");
    reduce(Action::CollectionLoaded{other.ref(), tracks({"stale"})});
    reduce(Action::PlaylistCreated{Reducer::pendingPlaylistRef("Other"), other});
    // The stale cache for p8 is dropped, and no provisional tracks carry over.
    EXPECT_FALSE(state.collectionTracks->contains(other.ref()));
    // With no provisional entry to replace, the real playlist is appended at the end.
    EXPECT_EQ(state.library->playlists.back(), other);
}

TEST_F(LibraryReducerTest, AddingToAPlaylistExtendsOnlyLoadedTracks)
{
    const Collection mix = playlist("p1", "Mix");
    // Adding to a playlist that was never loaded only asks the service, so no partial track list
    // is cached.
    EXPECT_EQ(reduce(Action::AddToPlaylist{mix, tracks({"a"})}),
              std::vector<Effect>{(Effect::AddToPlaylist{mix, tracks({"a"})})});
    EXPECT_FALSE(state.collectionTracks->contains(mix.ref()));

    reduce(Action::CollectionLoaded{mix.ref(), tracks({"x"})});
    reduce(Action::AddToPlaylist{mix, tracks({"a", "b"})});
    // Once tracks are loaded, additions are appended after them in the order given.
    EXPECT_THAT(titles(state.collectionTracks->at(mix.ref())), ElementsAre("x", "a", "b"));
}

TEST_F(LibraryReducerTest, FailedPlaylistWritesUndoWhatWasShown)
{
    const Collection real = playlist("p1", "Real");
    state.library.edit().playlists = {real};
    reduce(Action::CollectionLoaded{real.ref(), tracks({"x"})});
    reduce(Action::CreatePlaylist{"New", tracks({"a"})});

    // A failed write to a real playlist keeps it listed but drops its cached tracks, so they count
    // as unloaded again. The error becomes the notice.
    EXPECT_THAT(reduce(Action::PlaylistWriteFinished{real.ref(), "Could not add."}), IsEmpty());
    EXPECT_THAT(titlesOf(state.library->playlists), ElementsAre("Real", "New"));
    EXPECT_FALSE(state.collectionTracks->contains(real.ref()));
    EXPECT_EQ(state.notice, "Could not add.");

    // A failed creation removes the provisional entry and its cached tracks.
    reduce(Action::PlaylistWriteFinished{Reducer::pendingPlaylistRef("New"), "Could not create."});
    EXPECT_THAT(titlesOf(state.library->playlists), ElementsAre("Real"));
    EXPECT_FALSE(state.collectionTracks->contains(Reducer::pendingPlaylistRef("New")));
    EXPECT_EQ(state.notice, "Could not create.");
}

TEST_F(LibraryReducerTest, FinishedWritesReloadTheLibraryWithoutKeepingAProvisionalPlaylist)
{
    // A finished write, with no error, reloads the whole library.
    EXPECT_EQ(reduce(Action::PlaylistWriteFinished{ItemRef::library("p1"), std::nullopt}),
              std::vector<Effect>{Effect::LoadLibrary{}});

    // A creation that ended without naming its playlist must not leave the provisional entry
    // behind for every later load to carry over.
    reduce(Action::CreatePlaylist{"New", tracks({"a"})});
    // A finished creation under the pending ref also only reloads the library.
    EXPECT_EQ(reduce(Action::PlaylistWriteFinished{Reducer::pendingPlaylistRef("New"), std::nullopt}),
              std::vector<Effect>{Effect::LoadLibrary{}});
    Library loaded;
    loaded.playlists = {playlist("p5", "New")};
    reduce(Action::LibraryLoaded{loaded});
    // Only the service's New remains, and the provisional entry is not merged in.
    EXPECT_THAT(titlesOf(state.library->playlists), ElementsAre("New"));
    EXPECT_FALSE(state.notice);
}

TEST_F(LibraryReducerTest, LoveFlagsTurnAtOnceAndRevertOnFailure)
{
    const Track song = track("s");
    // The flag turns at once and the write is marked pending, before the service answers.
    EXPECT_EQ(reduce(Action::SetLoved{song, true}), std::vector<Effect>{(Effect::Rate{song, true})});
    EXPECT_TRUE(state.loved.contains(song.ref()));
    EXPECT_TRUE(state.lovePending.contains(song.ref()));

    reduce(Action::LovedLoaded{song.ref(), false}); // the write still runs: the user's choice wins
    EXPECT_TRUE(state.loved.contains(song.ref()));

    // The failed write was for true, which is still the latest choice, so the flag reverts and the
    // error is shown.
    reduce(Action::LoveFinished{song.ref(), true, "Could not love."});
    EXPECT_FALSE(state.loved.contains(song.ref()));
    EXPECT_FALSE(state.lovePending.contains(song.ref()));
    EXPECT_EQ(state.notice, "Could not love.");

    reduce(Action::DismissNotice{});
    // With no write pending, a loaded flag is taken as it is.
    reduce(Action::LovedLoaded{song.ref(), true});
    EXPECT_TRUE(state.loved.contains(song.ref()));
    EXPECT_FALSE(state.notice);
}

TEST_F(LibraryReducerTest, OverlappingLoveWritesKeepTheLatestChoice)
{
    const Track song = track("s");
    reduce(Action::SetLoved{song, true});
    // Two writes now overlap, and the latest choice is false.
    reduce(Action::SetLoved{song, false});

    // The first write fails after the user changed their mind: no revert, no notice, and the
    // second write still counts as running.
    reduce(Action::LoveFinished{song.ref(), true, "Could not love."});
    EXPECT_FALSE(state.loved.contains(song.ref()));
    EXPECT_FALSE(state.notice);
    EXPECT_TRUE(state.lovePending.contains(song.ref()));
    // A loaded flag is ignored while a write is still pending.
    reduce(Action::LovedLoaded{song.ref(), true});
    EXPECT_FALSE(state.loved.contains(song.ref()));

    // The write matching the latest choice finishes, so the pending mark is removed.
    reduce(Action::LoveFinished{song.ref(), false, std::nullopt});
    EXPECT_FALSE(state.lovePending.contains(song.ref()));
}

TEST_F(LibraryReducerTest, HomeLoadsAreSavedAndNoticesReplaceEachOther)
{
    Home home;
    home.recentlyPlayed = {playlist("p1", "Mix")};
    // A Home load replaces state.home and asks for a snapshot save.
    EXPECT_EQ(reduce(Action::HomeLoaded{home}), std::vector<Effect>{Effect::SaveSnapshot{}});
    EXPECT_EQ(state.home, home);

    reduce(Action::ShowNotice{"first"});
    // A new notice replaces the one shown rather than queueing behind it.
    reduce(Action::ShowNotice{"second"});
    EXPECT_EQ(state.notice, "second");
    reduce(Action::DismissNotice{});
    EXPECT_FALSE(state.notice);
}

} // namespace
} // namespace qf
