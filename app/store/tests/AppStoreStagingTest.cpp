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

TEST(AppStoreShuffle, KeepsAtMostFiveThousandAndLeadsWithAPlayableTrack)
{
    StoreRig rig;
    const std::vector<Track> large = rig.store->shuffled(songs(12000));
    EXPECT_EQ(large.size(), 5000u);

    std::vector<Track> mostlyLocal = songs(50, 0);
    mostlyLocal.push_back(song("catalog"));
    const std::vector<Track> mixed = rig.store->shuffled(mostlyLocal);
    EXPECT_FALSE(mixed.front().ref().isLocal());

    const std::vector<Track> localOnly = rig.store->shuffled(songs(20, 0));
    EXPECT_EQ(localOnly.size(), 20u);
}

} // namespace
} // namespace qf
