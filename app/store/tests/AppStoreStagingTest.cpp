/*
 * Tests the store's staging of likely playback through the rig's fake sleeps and fake engine.
 * stageLikely sleeps first: 150 ms with tracks and 1000 ms without. It hands tracks to the engine
 * only when no engine has loaded one and the chosen track is playable. The shuffle tests check
 * that Shuffle All plays a staged shuffle once and that an account change drops it. They also
 * check that shuffled caps its result and leads with a playable track.
 */
#include "app/store/tests/StoreFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace qf {
namespace {

using test::song;
using test::songs;
using test::StoreRig;
using test::waitUntil;

TEST(AppStoreStaging, StagingWaitsAndTwoCallsWithinTheWaitStageOnce)
{
    using std::chrono::milliseconds;
    StoreRig rig(true);
    const std::vector<Track> table = songs(10, 6);
    rig.store->stageLikely(table, 1, false);
    const TaskHandle second = rig.store->stageLikely(table, 3, false);
    // Both calls are asleep at once before either stages anything. After endAll, exactly one
    // staging reaches the engine, and it starts at the second call's row 3.
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 2; }));
    EXPECT_EQ(rig.sleeps.durations(), (std::vector<milliseconds>(2, milliseconds(150))));
    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] { return second.isFinished(); }));
    ASSERT_EQ(rig.engine->staged.size(), 1u);
    EXPECT_EQ(rig.engine->staged.back().first.title(), "Song 3");
    // Only the leading run of catalog tracks goes to the music player.
    EXPECT_EQ(rig.engine->staged.back().second.size(), 2u);

    // With no tracks to go by, the staging waits longer.
    const TaskHandle guess = rig.store->stageLikely({}, -1, false);
    ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 1; }));
    EXPECT_EQ(rig.sleeps.durations(), std::vector<milliseconds>{milliseconds(1000)});
    rig.sleeps.endAll();
    ASSERT_TRUE(waitUntil([&] { return guess.isFinished(); }));
}

// The music player is staged only before any engine has loaded a track, and only with a track it
// can play first.
TEST(AppStoreStaging, NothingIsStagedOnceAnEngineHoldsATrackOrWithALocalFileFirst)
{
    // Each row is one situation. row picks the starting track in songs(10, 6), engineLoaded and
    // engineReportsATrack set the fake engine's fields, and staged says whether exactly one
    // staging is expected.
    struct Case {
        const char* name;
        std::int64_t row;
        bool engineLoaded;
        bool engineReportsATrack;
        bool staged;
    };
    const std::vector<Case> cases = {
        {"a catalog song first", 3, false, false, true},
        {"a local file first", 7, false, false, false},
        {"an engine has loaded before", 3, true, false, false},
        {"the router reports a track", 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig(true);
        rig.store->engine();
        rig.engine->active = c.engineLoaded;
        if (c.engineReportsATrack) {
            rig.engine->current = song("playing");
        }
        const TaskHandle staging = rig.store->stageLikely(songs(10, 6), c.row, false);
        ASSERT_TRUE(waitUntil([&] { return rig.sleeps.sleeping.size() == 1; }));
        rig.sleeps.endAll();
        ASSERT_TRUE(waitUntil([&] { return staging.isFinished(); }));
        EXPECT_EQ(rig.engine->staged.size(), c.staged ? 1u : 0u);
    }
}

// The shuffle a staging prepared is the one Shuffle All then plays, once: the next shuffle is new.
// Another account's library drops it.
TEST(AppStoreShuffle, ShuffleAllPlaysTheStagedShuffleOnceAndAnotherAccountDropsIt)
{
    StoreRig rig(true);
    test::keepSnapshotOfLastAccount(rig);
    rig.service->key = test::lastAccount;
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().libraryLoaded; }));
    rig.store->send(Action::LibraryLoaded{Library{songs(30), {}, {}, {}}});
    // Stages a shuffle of the whole library: no tracks, row -1, and true in place of the false
    // that the track stagings above pass.
    const auto stageShuffle = [&] {
        const TaskHandle staging = rig.store->stageLikely({}, -1, true);
        // Ends the library load's own staging wait and the save's too, whenever they begin.
        ASSERT_TRUE(waitUntil([&] {
            rig.sleeps.endAll();
            return staging.isFinished();
        }));
    };
    stageShuffle();
    // The staged shuffle covers all 30 loaded songs, and its first track is the one the engine was
    // given to play first.
    const std::vector<Track> staged = rig.store->likelyShuffle();
    ASSERT_EQ(staged.size(), 30u);
    EXPECT_EQ(rig.engine->stagedFirst(), staged.front().ref());

    // Shuffle All uses up the staged shuffle. likelyShuffle is emptied, and the current track
    // followed by upNext reproduces the staged order exactly.
    rig.store->shuffleLibrary();
    EXPECT_TRUE(rig.store->likelyShuffle().empty());
    std::vector<Track> played{*rig.store->state().playback.current};
    for (const QueueEntry& entry : rig.store->state().playback.upNext) {
        played.push_back(entry.track);
    }
    EXPECT_EQ(played, staged);

    stageShuffle();
    ASSERT_FALSE(rig.store->likelyShuffle().empty());
    // The service now reports another account key, and the authorization change makes the store
    // adopt "am-gb", which clears the staged shuffle.
    rig.service->key = "am-gb";
    rig.store->send(Action::AuthChanged{AuthStatus::authorized});
    ASSERT_TRUE(waitUntil([&] { return rig.store->account() == std::optional<std::string>("am-gb"); }));
    EXPECT_TRUE(rig.store->likelyShuffle().empty());
    rig.sleeps.endAll();
}

TEST(AppStoreShuffle, KeepsAtMostFiveThousandAndLeadsWithAPlayableTrack)
{
    StoreRig rig;
    const std::vector<Track> large = rig.store->shuffled(songs(12000));
    EXPECT_EQ(large.size(), 5000u);

    // The localOnly case below shows songs(n, 0) gives only local tracks, so the single added
    // catalog track must be moved to the front.
    std::vector<Track> mostlyLocal = songs(50, 0);
    mostlyLocal.push_back(song("catalog"));
    const std::vector<Track> mixed = rig.store->shuffled(mostlyLocal);
    EXPECT_FALSE(mixed.front().ref().isLocal());

    const std::vector<Track> localOnly = rig.store->shuffled(songs(20, 0));
    EXPECT_EQ(localOnly.size(), 20u);
}

} // namespace
} // namespace qf
