/*
 * Tests the QueueRules operations on a PlaybackState: starting a list at a chosen index, inserting
 * tracks to play next or later, removing and moving entries by id, and stepping forward or back.
 * Most tests start from the fixture's queued state and compare the resulting upNext and history as
 * tag lists from describe, so a failure prints the whole order. The fixture's RandomEngine, seeded
 * with 7, supplies every new entry id and the shuffle order, which keeps runs repeatable. The time
 * argument passed to each rule becomes the new position's date, so position resets can be compared
 * exactly.
 */
#include "core/QueueRules.h"

#include "QueueFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace qf {
namespace {

using namespace qf::testing;
using ::testing::ElementsAre;

// One seeded engine per test, used both to build entries and as the source of new ids inside the
// rules.
class QueueRulesTest : public ::testing::Test {
protected:
    // upNext = U1 U2 C1 C2 C3 behind the current track "now".
    PlaybackState queued()
    {
        PlaybackState state;
        state.current = track("now");
        state.upNext = {entry("U1", true, random), entry("U2", true, random), entry("C1", false, random),
                        entry("C2", false, random), entry("C3", false, random)};
        return state;
    }

    // Callers pass only titles present in upNext; the id returned lets a test address an entry the
    // way the rules do.
    Uuid idOf(const PlaybackState& state, const std::string& title)
    {
        auto found = std::find_if(state.upNext.begin(), state.upNext.end(),
                                  [&](const QueueEntry& e) { return e.track.title() == title; });
        return found->id;
    }

    RandomEngine random{7};
};

// start rebuilds current, context, upNext and history from the list: tracks before index 2 go to
// history and tracks after it to upNext. It also sets the status to loading and clears any earlier
// error.
TEST_F(QueueRulesTest, StartMakesTheChosenTrackCurrentWithHistoryAndQueue)
{
    PlaybackState state = queued();
    state.error = "old failure";
    state.status = PlaybackStatus::playing;
    const Collection album(ItemRef::catalog("a1"), ItemKind::album, "Album", "Artist");

    QueueRules::start(state, numberedTracks(5), 2, album, 100, random);

    EXPECT_EQ(state.current->title(), "t2");
    EXPECT_EQ(state.context, album);
    EXPECT_THAT(describe(state.upNext), ElementsAre("t3", "t4")); // the user's queue is dropped
    EXPECT_THAT(describe(state.history), ElementsAre("t0", "t1"));
    EXPECT_EQ(state.status, PlaybackStatus::loading);
    // The track restarts at 0, dated at the 100 passed in, with the clock halted at rate 0 while
    // loading.
    EXPECT_EQ(state.position, (Position{0, 100, 0}));
    EXPECT_FALSE(state.error);
}

// Index 5 equals the list size and −1 lies before the list. Like 100 and an empty list, both must
// leave the state equal to what it was, error and user queue included.
TEST_F(QueueRulesTest, StartWithAnIndexOutsideTheListChangesNothing)
{
    for (std::int64_t at : {std::int64_t{5}, std::int64_t{-1}, std::int64_t{100}}) {
        PlaybackState state = queued();
        const PlaybackState before = state;
        QueueRules::start(state, numberedTracks(5), at, std::nullopt, 100, random);
        EXPECT_EQ(state, before) << "at " << at;
    }
    PlaybackState state = queued();
    const PlaybackState before = state;
    QueueRules::start(state, {}, 0, std::nullopt, 100, random);
    EXPECT_EQ(state, before);
}

// Only repeat all appends the tracks before the chosen one after the rest, so playback wraps once;
// history records those tracks in every mode.
TEST_F(QueueRulesTest, StartWrapsTheEarlierTracksOnceOnlyUnderRepeatAll)
{
    const struct {
        const char* name;
        RepeatMode mode;
        std::vector<std::string> upNext;
    } modes[] = {
        {"off", RepeatMode::off, {"t3", "t4"}},
        {"one", RepeatMode::one, {"t3", "t4"}},
        {"all", RepeatMode::all, {"t3", "t4", "t0", "t1"}},
    };
    for (const auto& test : modes) {
        SCOPED_TRACE(test.name);
        PlaybackState state;
        state.repeatMode = test.mode;
        QueueRules::start(state, numberedTracks(5), 2, std::nullopt, 0, random);
        EXPECT_EQ(describe(state.upNext), test.upNext);
        EXPECT_THAT(describe(state.history), ElementsAre("t0", "t1"));
    }

    // From the first track there is nothing to wrap.
    PlaybackState state;
    state.repeatMode = RepeatMode::all;
    QueueRules::start(state, numberedTracks(5), 0, std::nullopt, 0, random);
    EXPECT_THAT(describe(state.upNext), ElementsAre("t1", "t2", "t3", "t4"));
    EXPECT_TRUE(state.history.empty());
}

// Forty tracks started at index 20: upNext holds the other 39 (19 after the chosen track and 20
// wrapped from before it), each once and none of them t20. history still holds the 20 earlier
// tracks.
TEST_F(QueueRulesTest, StartUnderShuffleShufflesTheWrappedRestButNotTheChosenTrack)
{
    PlaybackState state;
    state.repeatMode = RepeatMode::all;
    state.shuffle = true;
    QueueRules::start(state, numberedTracks(40), 20, std::nullopt, 0, random);

    EXPECT_EQ(state.current->title(), "t20");
    auto rest = describe(state.upNext);
    ASSERT_EQ(rest.size(), 39u);
    EXPECT_FALSE(std::is_sorted(rest.begin(), rest.end()));
    EXPECT_EQ(std::count(rest.begin(), rest.end(), "t20"), 0);
    EXPECT_EQ(std::unordered_set<std::string>(rest.begin(), rest.end()).size(), 39u);
    EXPECT_EQ(state.history.size(), 20u);
}

// Each start mints new ids for every entry. None of the ids from the first queue, in upNext or
// history, reappears after a second start of the same list.
TEST_F(QueueRulesTest, StartTwiceKeepsNoIdOfTheFirstQueue)
{
    PlaybackState state;
    QueueRules::start(state, numberedTracks(6), 3, std::nullopt, 0, random);
    auto first = ids(state.upNext);
    auto firstHistory = ids(state.history);
    first.insert(first.end(), firstHistory.begin(), firstHistory.end());

    QueueRules::start(state, numberedTracks(6), 3, std::nullopt, 0, random);
    for (const auto& list : {state.upNext, state.history}) {
        for (const QueueEntry& e : list) {
            EXPECT_EQ(std::count(first.begin(), first.end(), e.id), 0);
        }
    }
}

// playNext puts all given tracks at the front in their given order. Each is user-queued and gets a
// new id that differs from the existing ids and from the other new ones.
TEST_F(QueueRulesTest, PlayNextPutsTheTracksInFrontAsUserQueued)
{
    PlaybackState state = queued();
    const auto oldIds = ids(state.upNext);
    QueueRules::playNext(state, tracks({"a", "b", "c"}), random);

    EXPECT_THAT(describe(state.upNext), ElementsAre("a(U)", "b(U)", "c(U)", "U1(U)", "U2(U)", "C1", "C2", "C3"));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::count(oldIds.begin(), oldIds.end(), state.upNext[i].id), 0);
    }
    EXPECT_NE(state.upNext[0].id, state.upNext[1].id);
}

// playLater inserts after the run of user-queued entries at the very front. That run ends at the
// first context entry, so an empty queue or a leading context entry puts the new tracks first.
TEST_F(QueueRulesTest, PlayLaterInsertsAfterTheLeadingUserBlock)
{
    struct Case {
        std::vector<std::pair<const char*, bool>> queue;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{"U1", true}, {"C1", false}}, {"U1(U)", "x(U)", "y(U)", "C1"}},
        {{{"U1", true}, {"U2", true}}, {"U1(U)", "U2(U)", "x(U)", "y(U)"}},
        {{}, {"x(U)", "y(U)"}},
        // Stepping back can put a context entry in front of the user's block.
        {{{"C0", false}, {"U1", true}}, {"x(U)", "y(U)", "C0", "U1(U)"}},
    };
    for (const Case& c : cases) {
        PlaybackState state;
        for (const auto& [tag, user] : c.queue) {
            state.upNext.push_back(entry(tag, user, random));
        }
        QueueRules::playLater(state, tracks({"x", "y"}), random);
        EXPECT_EQ(describe(state.upNext), c.expected);
    }
}

// remove searches only upNext: an id that lives only in history, or an unknown id, leaves the
// state unchanged.
TEST_F(QueueRulesTest, RemoveDropsTheEntryWithThatIdOnly)
{
    PlaybackState state = queued();
    state.history = {entry("H1", false, random)};
    QueueRules::remove(state, idOf(state, "C2"));
    EXPECT_THAT(describe(state.upNext), ElementsAre("U1(U)", "U2(U)", "C1", "C3"));

    const PlaybackState before = state;
    QueueRules::remove(state, state.history[0].id);
    QueueRules::remove(state, Uuid::random(random));
    EXPECT_EQ(state, before);
}

// The offset is a gap in the list before the move: 0 is before U1, 2 lies between U2 and C1, and 5
// is after C3. All moved entries take one flag. They become user-queued at gaps 0 to 2, inside or
// at the edge of the leading user block, and context entries at gap 3 or at the end. Moved entries
// keep their queue order. Offsets below 0 clamp to the front and offsets past the end clamp to the
// end.
TEST_F(QueueRulesTest, MoveFollowsTheWorkedExamples)
{
    struct Case {
        std::vector<std::string> moving;
        std::int64_t toOffset;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"C3"}, 1, {"U1(U)", "C3(U)", "U2(U)", "C1", "C2"}},
        {{"C2"}, 2, {"U1(U)", "U2(U)", "C2(U)", "C1", "C3"}},
        {{"C2"}, 3, {"U1(U)", "U2(U)", "C1", "C2", "C3"}},
        {{"U1"}, 2, {"U2(U)", "U1(U)", "C1", "C2", "C3"}},
        {{"U1"}, 5, {"U2(U)", "C1", "C2", "C3", "U1"}},
        {{"C1", "U2"}, 0, {"U2(U)", "C1(U)", "U1(U)", "C2", "C3"}},
        // The order of the ids does not matter, nor do repeats.
        {{"U2", "C1", "U2"}, 0, {"U2(U)", "C1(U)", "U1(U)", "C2", "C3"}},
        {{"C3"}, -4, {"C3(U)", "U1(U)", "U2(U)", "C1", "C2"}},
        {{"U1"}, 99, {"U2(U)", "C1", "C2", "C3", "U1"}},
    };
    for (const Case& c : cases) {
        PlaybackState state = queued();
        const auto before = ids(state.upNext);
        std::vector<Uuid> moving;
        for (const auto& title : c.moving) {
            moving.push_back(idOf(state, title));
        }
        // Moving C2 to gap 3 drops it back between C1 and C3, so its place and flag stay as they
        // were.
        QueueRules::move(state, moving, c.toOffset);
        EXPECT_EQ(describe(state.upNext), c.expected) << c.moving[0] << " to " << c.toOffset;
        // Moved entries keep their ids.
        for (const QueueEntry& e : state.upNext) {
            EXPECT_EQ(std::count(before.begin(), before.end(), e.id), 1);
        }
    }
}

// Moving all five entries to gap 2, the edge of the user block, keeps their order and makes every
// one user-queued. In a queue without user entries, moving all to the front keeps them as context
// entries.
TEST_F(QueueRulesTest, MoveOfEveryEntryKeepsTheOrderAndSharesOneFlag)
{
    PlaybackState state = queued();
    QueueRules::move(state, ids(state.upNext), 2);
    EXPECT_THAT(describe(state.upNext), ElementsAre("U1(U)", "U2(U)", "C1(U)", "C2(U)", "C3(U)"));

    PlaybackState context;
    context.upNext = {entry("C1", false, random), entry("C2", false, random)};
    QueueRules::move(context, ids(context.upNext), 0);
    EXPECT_THAT(describe(context.upNext), ElementsAre("C1", "C2"));
}

// An empty id list, or one holding only unknown ids, changes nothing, flags included.
TEST_F(QueueRulesTest, MoveWithoutKnownIdsChangesNothing)
{
    PlaybackState state;
    state.upNext = {entry("C1", false, random), entry("U1", true, random)};
    const PlaybackState before = state;
    QueueRules::move(state, {}, 0);
    QueueRules::move(state, {Uuid::random(random)}, 0);
    EXPECT_EQ(state, before);
}

// next pushes the current track onto history and makes the first upNext entry current, restarting
// at 0 dated at 50. The clock runs at rate 1 only while playing; it stays at 0 while loading or
// paused. The status is left as it was.
TEST_F(QueueRulesTest, NextMovesTheFirstEntryUpAndKeepsTheClockHaltedUnlessPlaying)
{
    for (auto [status, rate] : {std::pair{PlaybackStatus::playing, 1.0}, std::pair{PlaybackStatus::loading, 0.0},
                                std::pair{PlaybackStatus::paused, 0.0}}) {
        PlaybackState state = queued();
        state.status = status;
        QueueRules::next(state, 50, random);
        EXPECT_EQ(state.current->title(), "U1");
        EXPECT_THAT(describe(state.history), ElementsAre("now"));
        EXPECT_THAT(describe(state.upNext), ElementsAre("U2(U)", "C1", "C2", "C3"));
        EXPECT_EQ(state.position, (Position{0, 50, rate}));
        EXPECT_EQ(state.status, status);
    }
}

// With an empty upNext, off and all leave the state untouched, position included. Only repeat one
// rewinds the same track to 0 at the new date and keeps rate 1.
TEST_F(QueueRulesTest, NextAtTheEndRestartsOnlyUnderRepeatOne)
{
    for (RepeatMode mode : {RepeatMode::off, RepeatMode::all}) {
        PlaybackState state;
        state.current = track("now");
        state.repeatMode = mode;
        state.position = Position{42, 10, 1};
        const PlaybackState before = state;
        QueueRules::next(state, 50, random);
        EXPECT_EQ(state, before);
    }
    PlaybackState state;
    state.current = track("now");
    state.repeatMode = RepeatMode::one;
    state.position = Position{42, 10, 1};
    QueueRules::next(state, 50, random);
    EXPECT_EQ(state.position, (Position{0, 50, 1}));
    EXPECT_EQ(state.current->title(), "now");
}

TEST_F(QueueRulesTest, PreviousStepsBackUpToThreeSecondsAndRestartsAfter)
{
    struct Case {
        double played;
        bool historyPresent;
        const char* expectedCurrent;
    };
    for (const Case& c : {Case{3.0, true, "H2"}, Case{0, true, "H2"}, Case{3.01, true, "now"}, Case{1, false, "now"},
                          Case{150, false, "now"}}) {
        PlaybackState state = queued();
        if (c.historyPresent) {
            state.history = {entry("H1", false, random), entry("H2", true, random)};
        }
        state.status = PlaybackStatus::playing;
        state.position = Position{c.played, 100, 1};
        QueueRules::previous(state, 100, random);
        EXPECT_EQ(state.current->title(), c.expectedCurrent) << c.played;
        EXPECT_EQ(state.position, (Position{0, 100, 1}));
        if (std::string(c.expectedCurrent) == "H2") {
            // The former current track stands in front of the user's block as a context entry.
            EXPECT_THAT(describe(state.upNext), ElementsAre("now", "U1(U)", "U2(U)", "C1", "C2", "C3"));
            EXPECT_THAT(describe(state.history), ElementsAre("H1"));
        } else {
            // A restart leaves the five queued entries as they were.
            EXPECT_EQ(state.upNext.size(), 5u);
        }
    }
}

// With no current track there is nothing to restart, so the last history entry becomes current and
// nothing is pushed onto upNext.
TEST_F(QueueRulesTest, PreviousWithoutCurrentTrackTakesTheLastHistoryTrack)
{
    PlaybackState state;
    state.history = {entry("H1", false, random)};
    QueueRules::previous(state, 100, random);
    EXPECT_EQ(state.current->title(), "H1");
    EXPECT_TRUE(state.upNext.empty());
    EXPECT_TRUE(state.history.empty());
}

} // namespace
} // namespace qf
