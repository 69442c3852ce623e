/*
 * Tests how Snapshot::make picks the saved part out of an AppState. It takes the library, home,
 * created playlists, current track, context, queue, shuffle and repeat mode, and works out elapsed
 * time from the playback position at a given now. playingState builds one playing state, and each
 * test compares its fields with the snapshot made from it. The last test checks that an empty
 * state leaves the optional parts out of the encoded tree but keeps an empty created-playlists
 * array.
 */
#include "core/Snapshot.h"

#include "core/AppState.h"
#include "core/tests/SnapshotSamples.h"

#include <gtest/gtest.h>

#include <random>

namespace qf {
namespace {

// Builds a playing state with `upcoming` queue entries; the third field of each entry is true only
// for the first three. The random generator uses a fixed seed, so the entry ids come out the same
// on every run.
AppState playingState(int upcoming)
{
    AppState state;
    state.library = Library{{test::sampleTrack(1)}, test::sampleCollections(2, ItemKind::album), {}, {}};
    state.home.recentlyPlayed = test::sampleCollections(3, ItemKind::playlist);
    state.createdPlaylists = test::sampleCollections(1, ItemKind::playlist);
    state.playback.status = PlaybackStatus::playing;
    state.playback.current = test::sampleTrack(0); // 120.5 s long
    state.playback.context = test::sampleCollection(9, ItemKind::album);
    std::mt19937 random(7);
    for (int i = 0; i < upcoming; ++i) {
        state.playback.upNext.push_back({Uuid::random(random), test::sampleTrack(10 + i), i < 3});
    }
    state.playback.history.push_back({Uuid::random(random), test::sampleTrack(5), false});
    // The cases below show these three values as the anchor position, the anchor time and the
    // rate: at now t, elapsed is 100 + (t - 1000) * 1.
    state.playback.position = Position{100, 1000, 1};
    state.playback.shuffle = true;
    state.playback.repeatMode = RepeatMode::one;
    state.playback.generation = 12;
    return state;
}

TEST(SnapshotTest, TakesThePersistedPartOfTheState)
{
    const AppState state = playingState(4);
    // Elapsed 110 comes from 100 + (1010 - 1000) * 1, which is still below the 120.5 s track
    // length, so no cap applies.
    const Snapshot snapshot = Snapshot::make("am-de", 2000, state, 1010);
    EXPECT_EQ(snapshot.version, 1);
    EXPECT_EQ(snapshot.account, "am-de");
    EXPECT_EQ(snapshot.savedAt, 2000);
    // The state holds its library as an optional, while the snapshot holds it directly.
    EXPECT_EQ(snapshot.library, *state.library);
    EXPECT_EQ(snapshot.home, state.home);
    EXPECT_EQ(snapshot.createdPlaylists, state.createdPlaylists);
    EXPECT_EQ(snapshot.nowPlaying, state.playback.current);
    EXPECT_EQ(snapshot.context, state.playback.context);
    EXPECT_EQ(snapshot.elapsed, 110);
    EXPECT_TRUE(snapshot.shuffle);
    EXPECT_EQ(snapshot.repeatMode, RepeatMode::one);
}

TEST(SnapshotTest, KeepsTheFirst200UpcomingTracksInOrder)
{
    // 250 tracks are queued, but only the first 200 are kept, in queue order.
    const AppState state = playingState(250);
    const Snapshot snapshot = Snapshot::make("am-de", 0, state, 0);
    ASSERT_EQ(snapshot.upNext.size(), 200u);
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(snapshot.upNext[i], state.playback.upNext[i].track) << i;
    }
}

TEST(SnapshotTest, ElapsedIsTheExtrapolatedPositionCappedByTheCurrentTrack)
{
    AppState state = playingState(0);
    struct Case {
        const char* name;
        bool current;
        Position position;
        double now;
        double elapsed;
    };
    for (const Case& c : {
             // Traced: running gives 100 + 15 = 115; 100 + 30 = 130 is cut to the track's 120.5;
             // rate 0 holds at 50; with no track, 100 + 130 = 230 stands uncapped; 5 + (990 -
             // 1000) = -5 is clamped to 0; a NaN anchor gives 0.
             Case{"running", true, {100, 1000, 1}, 1015, 115},
             Case{"past the end of the track", true, {100, 1000, 1}, 1030, 120.5},
             Case{"halted", true, {50, 1000, 0}, 5000, 50},
             Case{"no track: no cap", false, {100, 1000, 1}, 1130, 230},
             Case{"read before its date, below zero", false, {5, 1000, 1}, 990, 0},
             Case{"anchor not a number", false, {std::nan(""), 1000, 1}, 1000, 0},
             Case{"fresh position", false, Position::zero(), 1e9, 0},
         }) {
        // The cap is the current track's duration, so it applies only in the cases that set a
        // track.
        state.playback.current = c.current ? std::optional(test::sampleTrack(0)) : std::nullopt;
        state.playback.position = c.position;
        EXPECT_EQ(Snapshot::make("am-de", 0, state, c.now).elapsed, c.elapsed) << c.name;
    }
}

TEST(SnapshotTest, AStateWithoutPlaybackStillHoldsCreatedPlaylists)
{
    // A default AppState has no current track or context, yet the snapshot still gets an engaged
    // but empty list of created playlists.
    const Snapshot snapshot = Snapshot::make("am-de", 0, AppState(), 0);
    EXPECT_FALSE(snapshot.nowPlaying);
    EXPECT_FALSE(snapshot.context);
    ASSERT_TRUE(snapshot.createdPlaylists);
    EXPECT_TRUE(snapshot.createdPlaylists->empty());
    // In the encoded tree, absent optionals leave no key at all, while the empty list is kept as
    // an empty array.
    const KeyedValue encoded = snapshot.encode();
    EXPECT_EQ(encoded.find("nowPlaying"), nullptr);
    EXPECT_EQ(encoded.find("context"), nullptr);
    ASSERT_NE(encoded.find("createdPlaylists"), nullptr);
    EXPECT_TRUE(encoded.at("createdPlaylists").asArray().empty());
}

} // namespace
} // namespace qf
