#include "core/AppState.h"
#include "core/Effect.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

Collection playlist(const char* title)
{
    return Collection(ItemRef::library("p1"), ItemKind::playlist, title, "Playlist");
}

TEST(AppStateTest, FreshStatesAreEqualAndEveryFieldCounts)
{
    EXPECT_EQ(AppState(), AppState());

    AppState pending;
    pending.lovePending.insert(ItemRef::catalog("1"));
    EXPECT_NE(pending, AppState());

    AppState generation;
    generation.playback.generation = 1;
    EXPECT_NE(generation, AppState());

    AppState emptyList;
    emptyList.collectionTracks.edit()[ItemRef::catalog("a")] = {};
    EXPECT_NE(emptyList, AppState());
}

TEST(AppStateTest, CopiesShareTheLibraryUntilOneIsEdited)
{
    AppState original;
    original.library.edit().songs.push_back(Track(ItemRef::catalog("s"), "Song", "Artist", "Album", 100));
    AppState copy = original;
    EXPECT_EQ(&*copy.library, &*original.library);

    copy.library.edit().songs.clear();
    EXPECT_EQ(original.library->songs.size(), 1u);
    EXPECT_NE(copy, original);

    // Equal content in separate holders still compares equal.
    copy.library = *original.library;
    EXPECT_NE(&*copy.library, &*original.library);
    EXPECT_EQ(copy, original);
}

TEST(AppStateTest, RawValuesAreExactCaseNames)
{
    EXPECT_EQ(fromRawValue<LibraryTab>("songs"), LibraryTab::songs);
    EXPECT_EQ(fromRawValue<LibraryTab>("Songs"), std::nullopt);
    EXPECT_EQ(fromRawValue<LibraryTab>("songs "), std::nullopt);
    EXPECT_EQ(fromRawValue<SongSort>("dateAdded"), SongSort::dateAdded);
    EXPECT_EQ(fromRawValue<AuthStatus>("notDetermined"), AuthStatus::notDetermined);
    EXPECT_EQ(rawValue(AuthStatus::restricted), "restricted");
}

TEST(AppStateTest, RoutesCompareTheirWholePayload)
{
    EXPECT_EQ(Route(Route::Home{}), Route(Route::Home{}));
    EXPECT_NE(Route(Route::Library{LibraryTab::songs}), Route(Route::Library{LibraryTab::albums}));
    EXPECT_NE(Route(Route::Collection{playlist("A")}), Route(Route::Collection{playlist("B")}));
    EXPECT_EQ(std::hash<Route>{}(Route::Collection{playlist("A")}),
              std::hash<Route>{}(Route::Collection{playlist("A")}));
}

TEST(AppStateTest, EffectsCompareCommandsAndGenerations)
{
    EXPECT_NE(Effect(Effect::Engine{EngineCommand::Next{}, 4}), Effect(Effect::Engine{EngineCommand::Next{}, 5}));
    EXPECT_NE(EngineCommand(EngineCommand::Previous{true}), EngineCommand(EngineCommand::Previous{false}));
    EXPECT_EQ(Effect(Effect::Engine{EngineCommand::Next{}, 4}), Effect(Effect::Engine{EngineCommand::Next{}, 4}));
}

} // namespace
} // namespace qf
