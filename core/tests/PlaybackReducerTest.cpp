/*
 * Tests of how Reducer::reduce turns playback actions and engine reports into changes of an
 * AppState and into engine commands. The fixture holds one AppState, a RandomEngine seeded with 3
 * and an album collection; each reduce call changes that state in place and returns the effects,
 * so each test's steps build on the state the previous steps left. command() takes the one engine
 * effect of a result and checks its generation. Reports carry the generation of the command they
 * answer, and the reducer compares it with the state's newest generation. playingSixTracks() sets
 * up t2 playing with t0 and t1 in history and t3 to t5 up next.
 */
#include "core/Reducer.h"

#include "QueueFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace qf {
namespace {

using namespace qf::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PlaybackReducerTest : public ::testing::Test {
protected:
    // `at` is the time the action happens, in the same units as a Position's time and elapsed
    // values; it defaults to 1000 so that reports timed at 1000 line up with it.
    std::vector<Effect> reduce(Action action, double at = 1000) { return Reducer::reduce(state, action, at, random); }

    // The one engine effect of a result, checked to carry the state's newest generation.
    EngineCommand command(const std::vector<Effect>& effects)
    {
        EXPECT_EQ(effects.size(), 1u);
        const auto* engine = std::get_if<Effect::Engine>(&effects.at(0).value);
        EXPECT_NE(engine, nullptr);
        // Every command must carry the newest generation: reports answering an older command are
        // dropped (see ReportsOlderThanTheNewestCommandAreDropped).
        EXPECT_EQ(engine->generation, state.playback.generation);
        return engine->command;
    }

    // Playing t2 of t0..t5, with the engine's answer applied.
    void playingSixTracks()
    {
        // Play bumps the generation from 0 to 1, so the report below answers it with generation 1.
        reduce(Action::Play{numberedTracks(6), 2, std::nullopt});
        // A playing report for t2 at position 0 and time 1000 anchors the position there and moves
        // status from loading to playing.
        reduce(Action::EngineReport{{PlaybackStatus::playing, track("t2"), 0, std::nullopt, 1000}, 1});
    }

    // Its ref() is the key of collectionTracks, which holds the cached track order used by
    // PlayCollection and by turning shuffle off.
    Collection album{ItemRef::catalog("album"), ItemKind::album, "Album", "Artist"};
    AppState state;
    // A fixed seed keeps shuffled orders and random ids the same from run to run.
    RandomEngine random{3};
};

TEST_F(PlaybackReducerTest, PlayStartsTheQueueAndLoadsIt)
{
    auto effects = reduce(Action::Play{numberedTracks(4), 1, album});
    EXPECT_EQ(state.playback.generation, 1);
    EXPECT_EQ(state.playback.status, PlaybackStatus::loading);
    EXPECT_EQ(state.playback.context, album);
    // Index 1 makes t1 current: only the tracks after it go to the engine as its queue, and t0
    // goes to history.
    EXPECT_EQ(command(effects), EngineCommand(EngineCommand::Load{track("t1"), tracks({"t2", "t3"}), true}));
}

TEST_F(PlaybackReducerTest, RejectedPlayDoesNotRestartWhatPlays)
{
    // On a fresh state and while something plays: an index outside the list issues nothing.
    EXPECT_THAT(reduce(Action::Play{numberedTracks(3), 3, std::nullopt}), IsEmpty());
    // Generation 0 shows that no command was issued.
    EXPECT_EQ(state.playback.generation, 0);

    playingSixTracks();
    const AppState before = state;
    EXPECT_THAT(reduce(Action::Play{numberedTracks(3), 3, std::nullopt}), IsEmpty());
    EXPECT_THAT(reduce(Action::Play{numberedTracks(3), -1, std::nullopt}), IsEmpty());
    EXPECT_THAT(reduce(Action::ShuffleAll{{}}), IsEmpty());
    // Comparing the whole state shows that the rejected actions left the playing queue untouched;
    // an empty ShuffleAll is rejected like an out-of-range index.
    EXPECT_EQ(state, before);
}

TEST_F(PlaybackReducerTest, ShuffleAllKeepsTheGivenOrderAndTurnsShuffleOn)
{
    auto given = tracks({"c", "a", "d", "b"});
    auto effects = reduce(Action::ShuffleAll{given});
    EXPECT_TRUE(state.playback.shuffle);
    EXPECT_FALSE(state.playback.context);
    // The given order is played as it stands, the first track current, and no collection is kept
    // as context.
    EXPECT_EQ(command(effects), EngineCommand(EngineCommand::Load{track("c"), tracks({"a", "d", "b"}), true}));
}

TEST_F(PlaybackReducerTest, PlayCollectionPlaysCachedTracksOrLetsTheEngineChoose)
{
    auto effects = reduce(Action::PlayCollection{album, false});
    EXPECT_EQ(state.playback.status, PlaybackStatus::loading);
    EXPECT_EQ(state.playback.context, album);
    // Without cached tracks nothing is current until the engine reports what it chose.
    EXPECT_FALSE(state.playback.current);
    EXPECT_EQ(command(effects), EngineCommand(EngineCommand::LoadCollection{album, false}));

    // An empty cached list (a failed load) also leaves the choice to the engine.
    state.collectionTracks.edit()[album.ref()] = {};
    effects = reduce(Action::PlayCollection{album, true});
    EXPECT_EQ(command(effects), EngineCommand(EngineCommand::LoadCollection{album, true}));
    // The shuffle flag is set from the action even when the engine chooses the tracks.
    EXPECT_TRUE(state.playback.shuffle);

    state.collectionTracks.edit()[album.ref()] = numberedTracks(5);
    effects = reduce(Action::PlayCollection{album, false});
    EXPECT_FALSE(state.playback.shuffle);
    // With cached tracks the store plays them itself, from the first one, and keeps the album as
    // context.
    EXPECT_EQ(command(effects),
              EngineCommand(EngineCommand::Load{track("t0"), tracks({"t1", "t2", "t3", "t4"}), true}));
    EXPECT_EQ(state.playback.context, album);
}

TEST_F(PlaybackReducerTest, ShuffledPlayCollectionStartsAtARandomTrackAndShufflesTheRest)
{
    state.collectionTracks.edit()[album.ref()] = numberedTracks(30);
    std::set<std::string> firstTracks;
    // The random engine goes on between runs, so each run may draw a different first track.
    for (int i = 0; i < 20; ++i) {
        reduce(Action::PlayCollection{album, true});
        firstTracks.insert(std::string(state.playback.current->title()));
        // Every run keeps all 29 other tracks of the 30 between history and up next.
        EXPECT_EQ(state.playback.upNext.size() + state.playback.history.size(), 29u);
    }
    EXPECT_GT(firstTracks.size(), 1u);
}

TEST_F(PlaybackReducerTest, SeekClampsToTheTrackAndNeedsOne)
{
    EXPECT_THAT(reduce(Action::Seek{10}), IsEmpty());
    EXPECT_EQ(state.playback.generation, 0);

    playingSixTracks();
    struct Case {
        double asked;
        double expected;
    };
    // The track's duration is 200 here: -5 and NaN go to 0, 900 and infinity to 200.
    for (const Case& c : {Case{-5, 0}, Case{50, 50}, Case{900, 200}, Case{std::nan(""), 0},
                          Case{std::numeric_limits<double>::infinity(), 200}}) {
        auto effects = reduce(Action::Seek{c.asked}, 2000);
        EXPECT_EQ(command(effects), EngineCommand(EngineCommand::Seek{c.expected})) << c.asked;
        // The anchor becomes the clamped seek target at the action's time; the third value stays 1
        // because playback goes on.
        EXPECT_EQ(state.playback.position, (Position{c.expected, 2000, 1}));
    }
}

TEST_F(PlaybackReducerTest, SeekInATrackWithoutAUsableDurationGoesToTheStart)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // A duration that is NaN, negative, infinite or zero gives no range to clamp into, so every
    // seek goes to 0.
    for (const double duration : {std::nan(""), -30.0, infinity, 0.0}) {
        state.playback.current = track("odd", duration);
        for (const double asked : {-5.0, 50.0, infinity, std::nan("")}) {
            auto effects = reduce(Action::Seek{asked}, 2000);
            EXPECT_EQ(command(effects), EngineCommand(EngineCommand::Seek{0})) << duration << " " << asked;
            EXPECT_EQ(state.playback.position.anchor, 0) << duration << " " << asked;
        }
    }
}

TEST_F(PlaybackReducerTest, TogglePlayPauseAnchorsAtTheElapsedTime)
{
    // With nothing current there is nothing to pause or resume.
    EXPECT_THAT(reduce(Action::TogglePlayPause{}), IsEmpty());

    reduce(Action::Play{numberedTracks(3), 0, std::nullopt}); // loading counts as playing
    EXPECT_EQ(command(reduce(Action::TogglePlayPause{}, 1010)), EngineCommand(EngineCommand::Pause{}));
    EXPECT_EQ(state.playback.status, PlaybackStatus::paused);
    // During loading the position did not advance, so pausing at 1010 anchors at 0 and the third
    // value becomes 0.
    EXPECT_EQ(state.playback.position, (Position{0, 1010, 0}));

    EXPECT_EQ(command(reduce(Action::TogglePlayPause{}, 1020)), EngineCommand(EngineCommand::Resume{}));
    EXPECT_EQ(state.playback.status, PlaybackStatus::playing);
    EXPECT_EQ(command(reduce(Action::TogglePlayPause{}, 1050)), EngineCommand(EngineCommand::Pause{}));
    // Resumed at 1020 and paused at 1050: 1050 - 1020 = 30 is added to the anchor of 0.
    EXPECT_EQ(state.playback.position, (Position{30, 1050, 0}));
}

TEST_F(PlaybackReducerTest, NextAndPreviousMoveTheStateAndTellTheEngine)
{
    EXPECT_THAT(reduce(Action::Next{}), IsEmpty());
    EXPECT_THAT(reduce(Action::Previous{}), IsEmpty());

    playingSixTracks();
    // Next moves t3 from up next to current in the state as well as telling the engine.
    EXPECT_EQ(command(reduce(Action::Next{}, 1000)), EngineCommand(EngineCommand::Next{}));
    EXPECT_EQ(state.playback.current->title(), "t3");

    struct Case {
        double playedAt;
        bool restart;
    };
    // Anchored at 0 at time 1000: 3 units in still goes to the previous track, 3.01 restarts the
    // current one.
    for (const Case& c : {Case{1003, false}, Case{1003.01, true}}) {
        state.playback.position = Position{0, 1000, 1};
        const std::string before(state.playback.current->title());
        EXPECT_EQ(command(reduce(Action::Previous{}, c.playedAt)), EngineCommand(EngineCommand::Previous{c.restart}));
        // A restart keeps the current title; going back changes it.
        EXPECT_EQ(state.playback.current->title() == before, c.restart);
    }

    state.playback.history.clear();
    state.playback.position = Position{1, 1000, 0};
    // With no history there is nothing to go back to, so Previous restarts even 1 unit in.
    EXPECT_EQ(command(reduce(Action::Previous{})), EngineCommand(EngineCommand::Previous{true}));
}

TEST_F(PlaybackReducerTest, QueueEditsSyncTheEngineQueue)
{
    playingSixTracks();
    // PlayNext puts its tracks at the front, before the context entries t3 to t5.
    EXPECT_EQ(command(reduce(Action::PlayNext{tracks({"n"})})),
              EngineCommand(EngineCommand::SyncUpNext{tracks({"n", "t3", "t4", "t5"})}));
    // PlayLater puts its tracks after those already queued by the user but before the context
    // entries.
    EXPECT_EQ(command(reduce(Action::PlayLater{tracks({"l"})})),
              EngineCommand(EngineCommand::SyncUpNext{tracks({"n", "l", "t3", "t4", "t5"})}));
    const Uuid first = state.playback.upNext[0].id;
    // The target index counts in the list before the move: n goes in front of what stood at index
    // 3 (t4), so from n,l,t3,t4,t5 it lands after t3.
    EXPECT_EQ(command(reduce(Action::MoveInQueue{{first}, 3})),
              EngineCommand(EngineCommand::SyncUpNext{tracks({"l", "t3", "n", "t4", "t5"})}));
    EXPECT_EQ(command(reduce(Action::RemoveFromQueue{first})),
              EngineCommand(EngineCommand::SyncUpNext{tracks({"l", "t3", "t4", "t5"})}));
    // Unknown ids still sync.
    EXPECT_EQ(command(reduce(Action::RemoveFromQueue{Uuid::random(random)})),
              EngineCommand(EngineCommand::SyncUpNext{tracks({"l", "t3", "t4", "t5"})}));
}

// The queue edits of the end-to-end queue check, step by step: each step's actions are made from
// the queue as it stands, and the queue after the step is listed with (U) on user-queued entries.
TEST_F(PlaybackReducerTest, QueueCheckStepsMoveEntriesBetweenPlayingNextAndNextUp)
{
    using Actions = std::vector<Action>;
    // Ids are read from the queue as it stands when a step runs, since the steps before it reorder
    // the entries.
    const auto idAt = [](const PlaybackState& playback, std::size_t index) { return playback.upNext.at(index).id; };
    const auto context = [](int from, int to) {
        std::vector<std::string> tags;
        for (int n = from; n <= to; ++n) {
            tags.push_back("c" + std::to_string(n));
        }
        return tags;
    };
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    struct Step {
        std::string what;
        std::function<Actions(const PlaybackState&)> actions;
        std::string current;
        std::vector<std::string> upNext;
    };
    const std::vector<Step> steps{
        {"play the context",
         [](const PlaybackState&) {
             return Actions{
                 Action::Play{tracks({"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10"}), 0, std::nullopt}};
         },
         "c1", context(2, 10)},
        {"queue two next and one later",
         [](const PlaybackState&) {
             return Actions{Action::PlayNext{tracks({"e1", "e2"})}, Action::PlayLater{tracks({"e3"})}};
         },
         "c1", join({{"e1(U)", "e2(U)", "e3(U)"}, context(2, 10)})},
        {"drag the last entry to the top",
         [](const PlaybackState& playback) {
             // An entry moved into the user-queued block at the front becomes user-queued itself:
             // c10 gets (U).
             return Actions{Action::MoveInQueue{{playback.upNext.back().id}, 0}};
         },
         "c1", join({{"c10(U)", "e1(U)", "e2(U)", "e3(U)"}, context(2, 9)})},
        {"drag the second entry to the end",
         [&](const PlaybackState& playback) {
             // A target of upNext.size() puts the entry last; moved past the context entries, e1
             // loses its (U) mark.
             return Actions{Action::MoveInQueue{{idAt(playback, 1)}, std::int64_t(playback.upNext.size())}};
         },
         "c1", join({{"c10(U)", "e2(U)", "e3(U)"}, context(2, 9), {"e1"}})},
        {"remove the second entry",
         [&](const PlaybackState& playback) { return Actions{Action::RemoveFromQueue{idAt(playback, 1)}}; }, "c1",
         join({{"c10(U)", "e3(U)"}, context(2, 9), {"e1"}})},
        {"delete the first entry",
         [&](const PlaybackState& playback) { return Actions{Action::RemoveFromQueue{idAt(playback, 0)}}; }, "c1",
         join({{"e3(U)"}, context(2, 9), {"e1"}})},
        {"next", [](const PlaybackState&) { return Actions{Action::Next{}}; }, "e3", join({context(2, 9), {"e1"}})},
    };
    for (const Step& step : steps) {
        // Each step's actions are made from the state left by the step before, so the order of
        // steps matters.
        for (Action& action : step.actions(state.playback)) {
            reduce(std::move(action));
        }
        ASSERT_TRUE(state.playback.current) << step.what;
        EXPECT_EQ(state.playback.current->title(), step.current) << step.what;
        EXPECT_EQ(describe(state.playback.upNext), step.upNext) << step.what;
    }
}

TEST_F(PlaybackReducerTest, QueueEditsWithNothingCurrent)
{
    // Removing on an empty queue still syncs an empty list.
    EXPECT_EQ(command(reduce(Action::RemoveFromQueue{Uuid::random(random)})),
              EngineCommand(EngineCommand::SyncUpNext{{}}));
    // Queuing with nothing current plays the tracks.
    EXPECT_EQ(command(reduce(Action::PlayLater{tracks({"a", "b"})})),
              EngineCommand(EngineCommand::Load{track("a"), tracks({"b"}), true}));
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("b"));
}

TEST_F(PlaybackReducerTest, CycleRepeatStepsTheModeEvenWithNothingCurrent)
{
    // From the default mode the cycle is all, one, off; a SetRepeat command is issued even with
    // nothing current.
    for (RepeatMode expected : {RepeatMode::all, RepeatMode::one, RepeatMode::off}) {
        EXPECT_EQ(command(reduce(Action::CycleRepeat{})), EngineCommand(EngineCommand::SetRepeat{expected}));
        EXPECT_EQ(state.playback.repeatMode, expected);
    }
}

TEST_F(PlaybackReducerTest, ToggleShuffleShufflesContextEntriesAndRestoresTheCollectionOrder)
{
    // The cached collection order is what turning shuffle off restores.
    state.collectionTracks.edit()[album.ref()] = numberedTracks(10);
    reduce(Action::Play{numberedTracks(10), 3, album});
    reduce(Action::PlayNext{tracks({"mine"})});

    auto effects = reduce(Action::ToggleShuffle{});
    EXPECT_TRUE(state.playback.shuffle);
    auto shuffled = describe(state.playback.upNext);
    // The user-queued entry stays in front; only the context entries are shuffled.
    EXPECT_EQ(shuffled.front(), "mine(U)");
    EXPECT_NE(shuffled, (std::vector<std::string>{"mine(U)", "t4", "t5", "t6", "t7", "t8", "t9"}));
    // The synced queue holds all 7 entries: mine and t4 to t9.
    EXPECT_EQ(std::get<EngineCommand::SyncUpNext>(command(effects).value).tracks.size(), 7u);

    reduce(Action::ToggleShuffle{});
    EXPECT_FALSE(state.playback.shuffle);
    // Turning shuffle off puts the context entries back in the collection's order after current
    // t3.
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("mine(U)", "t4", "t5", "t6", "t7", "t8", "t9"));
}

TEST_F(PlaybackReducerTest, ToggleShuffleOffKeepsTheOrderWhenTheCollectionOrderIsUnknown)
{
    // The cached order x, y does not hold the played tracks a to e, so it cannot be restored.
    state.collectionTracks.edit()[album.ref()] = tracks({"x", "y"});
    state.playback.shuffle = true;
    // Shuffle is on before Play, so the played tracks go up next in a shuffled order.
    reduce(Action::Play{tracks({"a", "b", "c", "d", "e"}), 0, album});
    const auto shuffled = describe(state.playback.upNext);

    reduce(Action::ToggleShuffle{});
    EXPECT_EQ(describe(state.playback.upNext), shuffled);
}

TEST_F(PlaybackReducerTest, ToggleShuffleWithNothingCurrentIssuesNoCommand)
{
    state.playback.upNext = {entry("a", false, random), entry("b", false, random)};
    // The flag still flips, but with nothing current no command is sent and the generation stays
    // 0.
    EXPECT_THAT(reduce(Action::ToggleShuffle{}), IsEmpty());
    EXPECT_TRUE(state.playback.shuffle);
    EXPECT_EQ(state.playback.generation, 0);
}

TEST_F(PlaybackReducerTest, ReportsOlderThanTheNewestCommandAreDropped)
{
    playingSixTracks();
    // The two Next commands take the generation from 1 to 3.
    reduce(Action::Next{});
    reduce(Action::Next{});
    const std::int64_t newest = state.playback.generation;
    const AppState before = state;

    // A report and a failure one generation behind answer a command the store has already
    // replaced, so neither changes anything.
    reduce(Action::EngineReport{{PlaybackStatus::paused, track("t3"), 9, std::nullopt, 1000}, newest - 1});
    reduce(Action::EngineFailed{"late failure", newest - 1});
    EXPECT_EQ(state, before);

    reduce(Action::EngineReport{{PlaybackStatus::playing, track("t4"), 9, std::nullopt, 1001}, newest});
    // A report with the newest generation is applied: the anchor 9 at time 1001, still playing.
    EXPECT_EQ(state.playback.position, (Position{9, 1001, 1}));
}

TEST_F(PlaybackReducerTest, EngineFailurePausesAndShowsTheMessageUntilPlayingAgain)
{
    playingSixTracks();
    state.playback.position = Position{12, 1000, 1};
    // The failure arrives at 1100 but the position keeps its anchor of 12 at 1000 and only stops
    // advancing.
    EXPECT_THAT(reduce(Action::EngineFailed{"Could not play.", 1}, 1100), IsEmpty());
    EXPECT_EQ(state.playback.status, PlaybackStatus::paused);
    EXPECT_EQ(state.playback.position, (Position{12, 1000, 0}));
    EXPECT_EQ(state.playback.error, "Could not play.");
    // The message goes both to the playback error and to the app notice.
    EXPECT_EQ(state.notice, "Could not play.");

    reduce(Action::EngineReport{{PlaybackStatus::paused, track("t2"), 12, std::nullopt, 1100}, 1});
    // A paused report keeps the error.
    EXPECT_EQ(state.playback.error, "Could not play.");
    reduce(Action::EngineReport{{PlaybackStatus::playing, track("t2"), 12, std::nullopt, 1100}, 1});
    EXPECT_FALSE(state.playback.error);
    // Playing again clears the playback error but leaves the notice.
    EXPECT_EQ(state.notice, "Could not play.");
}

TEST_F(PlaybackReducerTest, ReportAheadInTheQueueCountsSkippedEntriesAsPlayed)
{
    playingSixTracks(); // history t0 t1, current t2, upNext t3 t4 t5
    // t5 is already up next, so t3 and t4 are counted as played and go to history with t2.
    reduce(Action::EngineReport{{PlaybackStatus::playing, track("t5"), 1, tracks({"zz"}), 1000}, 1});
    EXPECT_EQ(state.playback.current->title(), "t5");
    EXPECT_THAT(describe(state.playback.history), ElementsAre("t0", "t1", "t2", "t3", "t4"));
    // Because t5 was known, the report's queue of zz is not taken.
    EXPECT_THAT(state.playback.upNext, IsEmpty()); // the report's queue is ignored
}

// An engine that goes back further than one track, as a repeated queue does when it goes round,
// plays what it played after that track again next: the queue shows it so.
TEST_F(PlaybackReducerTest, ReportBehindInHistoryQueuesWhatWasPlayedAfterAgain)
{
    playingSixTracks();
    // t0 is in history, so it becomes current and what came after it, t1 to t5, goes up next
    // again.
    reduce(Action::EngineReport{{PlaybackStatus::playing, track("t0"), 0, std::nullopt, 1000}, 1});
    EXPECT_EQ(state.playback.current->title(), "t0");
    EXPECT_THAT(state.playback.history, IsEmpty());
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("t1", "t2", "t3", "t4", "t5"));

    // Repeat all from the first of four tracks: at the end of the last the engine goes round.
    AppState fresh;
    state = fresh;
    // CycleRepeat is a command too: it makes generation 1, and the Play below makes 2.
    reduce(Action::CycleRepeat{});
    reduce(Action::Play{numberedTracks(4), 0, std::nullopt});
    for (const char* title : {"t1", "t2", "t3", "t0"}) {
        // Reports of t1, t2 and t3 move forward; t0 from history brings t1 to t3 back up next.
        reduce(Action::EngineReport{{PlaybackStatus::playing, track(title), 0, std::nullopt, 1000}, 2});
    }
    EXPECT_EQ(state.playback.current->title(), "t0");
    EXPECT_THAT(state.playback.history, IsEmpty());
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("t1", "t2", "t3"));
}

TEST_F(PlaybackReducerTest, ReportOfAnUnknownTrackTakesTheEnginesQueueWhenGiven)
{
    playingSixTracks();
    // An unknown track pushes the current one to history, and the queue the engine sent replaces
    // up next.
    reduce(Action::EngineReport{{PlaybackStatus::playing, track("new"), 0, tracks({"x", "y"}), 1000}, 1});
    EXPECT_EQ(state.playback.current->title(), "new");
    EXPECT_EQ(describe(state.playback.history).back(), "t2");
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("x", "y"));

    reduce(Action::EngineReport{{PlaybackStatus::playing, track("other"), 0, std::nullopt, 1000}, 1});
    // With no queue in the report, up next stays as it was.
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("x", "y"));
}

TEST_F(PlaybackReducerTest, ReportOfTheCurrentTrackFillsOnlyAnEmptyQueue)
{
    playingSixTracks();
    reduce(Action::EngineReport{{PlaybackStatus::playing, track("t2"), 5, tracks({"x"}), 1000}, 1});
    // The current track's report leaves a non-empty up next alone.
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("t3", "t4", "t5"));

    // After a whole-collection load the engine names the queue it chose.
    AppState collection;
    state = collection;
    reduce(Action::PlayCollection{album, false});
    // After LoadCollection nothing is current and up next is empty, so the reported track becomes
    // current and the engine's queue is taken.
    reduce(Action::EngineReport{{PlaybackStatus::playing, track("a"), 0, tracks({"b", "c"}), 1000}, 1});
    EXPECT_EQ(state.playback.current->title(), "a");
    EXPECT_THAT(describe(state.playback.upNext), ElementsAre("b", "c"));
}

TEST_F(PlaybackReducerTest, TheLengthOfWhatIsHeardIsTheCurrentTracksLengthUntilAnotherTrackIsCurrent)
{
    playingSixTracks();
    const double ownDuration = state.playback.current->duration();
    // The track's own duration must be longer than the 30 reported, so the checks below tell the
    // two apart.
    ASSERT_GT(ownDuration, 40);
    EngineReport preview{PlaybackStatus::playing, track("t2"), 0, std::nullopt, 1000};
    preview.length = 30;
    reduce(Action::EngineReport{preview, 1});
    EXPECT_EQ(state.playback.length(), 30);
    // From an anchor of 0 at 1000, 100 units have gone by at 1100, but elapsed stops at the length
    // of 30.
    EXPECT_EQ(state.playback.elapsed(1100), 30);
    // A seek stays within what is heard; the track itself and the queue keep their durations.
    EXPECT_EQ(command(reduce(Action::Seek{45})), EngineCommand(EngineCommand::Seek{30}));
    EXPECT_EQ(state.playback.current->duration(), ownDuration);
    EXPECT_EQ(state.playback.upNext.front().track.duration(), track("t3").duration());

    // The next track is not held to that length, whether the store or the engine moved on.
    reduce(Action::Next{});
    // The store's Next drops the reported length and uses t3's own duration.
    EXPECT_EQ(state.playback.length(), track("t3").duration());
    reduce(
        Action::EngineReport{{PlaybackStatus::playing, track("t3"), 0, std::nullopt, 1200}, state.playback.generation});
    // The engine's report for t3 carries no length, so t3's own duration stands.
    EXPECT_EQ(state.playback.length(), track("t3").duration());
}

// A preview held back reports 0 while its length is not known, and after it timed out.
TEST_F(PlaybackReducerTest, ALengthNotKnownYetKeepsTheLengthLastKnown)
{
    playingSixTracks();
    const double ownDuration = state.playback.current->duration();
    EngineReport loading{PlaybackStatus::loading, track("t2"), 0, std::nullopt, 1000};
    loading.length = 0;
    reduce(Action::EngineReport{loading, 1});
    // A length of 0 is not taken as known, so the track's own duration stays.
    EXPECT_EQ(state.playback.length(), ownDuration);
    EngineReport failed = loading;
    failed.status = PlaybackStatus::paused;
    reduce(Action::EngineReport{failed, 1});
    EXPECT_EQ(state.playback.length(), ownDuration);

    EngineReport heard{PlaybackStatus::playing, track("t2"), 0, std::nullopt, 1000};
    heard.length = 30;
    reduce(Action::EngineReport{heard, 1});
    reduce(Action::EngineReport{loading, 1});
    // Once 30 has been heard for t2, a later report of 0 for the same track keeps 30.
    EXPECT_EQ(state.playback.length(), 30);

    // Another track is not held to that length.
    EngineReport next{PlaybackStatus::loading, track("t3"), 0, std::nullopt, 1200};
    next.length = 0;
    // The generation is still 1, since no command followed, so this report is applied.
    reduce(Action::EngineReport{next, 1});
    EXPECT_EQ(state.playback.current->title(), "t3");
    // For another track, 0 does not keep the old 30: t3's own duration is the length.
    EXPECT_EQ(state.playback.length(), track("t3").duration());
}

TEST_F(PlaybackReducerTest, StoppedReportWithoutTrackKeepsTheCurrentTrackAndItsLength)
{
    playingSixTracks();
    EngineReport preview{PlaybackStatus::playing, track("t2"), 0, std::nullopt, 1000};
    preview.length = 8;
    reduce(Action::EngineReport{preview, 1});
    // A stopped report without a track at 1500 stops playback but does not clear the current
    // track.
    reduce(Action::EngineReport{{PlaybackStatus::stopped, std::nullopt, 0, std::nullopt, 1500}, 1});
    EXPECT_EQ(state.playback.current->title(), "t2");
    EXPECT_EQ(state.playback.status, PlaybackStatus::stopped);
    // The position is anchored at 0 at the report's time, not advancing.
    EXPECT_EQ(state.playback.position, (Position{0, 1500, 0}));
    // The queue ran out: the track that stands plays for as long as the engine last said.
    EXPECT_EQ(state.playback.length(), 8);
}

} // namespace
} // namespace qf
