/*
 * Tests how the store hands playback commands to the rig's fake engine, one at a time, and how it
 * takes the engine's reports back. Each test builds a StoreRig, calls startAfterRestore so an
 * engine exists, then sends actions and waits on the event loop until the engine's log, performed
 * commands or the store's state settle. The tests cover the order of commands, where in the event
 * loop's pass they start, reports the engine sends on its own, failures and silent output shown as
 * notices, and how a restored queue is first loaded and played.
 */
#include "app/store/tests/StoreFakes.h"

#include "platform/audio/OutputDevices.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qf {
namespace {

using test::song;
using test::songs;
using test::spin;
using test::StoreRig;
using test::waitUntil;

TEST(AppStoreEngineChain, CommandsRunOneAfterAnotherAndAFailureDoesNotBreakTheChain)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    ASSERT_NE(rig.engine, nullptr);
    // Only the first command fails, so the second one shows whether the chain carried on past the
    // failure.
    rig.engine->failNext = true;

    std::vector<std::int64_t> answered;
    QObject::connect(rig.store.get(), &AppStore::changed,
                     [&] { answered.push_back(rig.store->lastCompletedGeneration()); });
    rig.store->send(Action::Play{songs(3), 0, std::nullopt});
    rig.store->send(Action::Play{songs(3), 1, std::nullopt});
    // This is read straight after the second Play, so it is that action's generation; the wait
    // below needs the store to have finished exactly this one, not just any command.
    const std::int64_t second = rig.store->state().playback.generation;

    ASSERT_TRUE(
        waitUntil([&] { return rig.engine->performed.size() == 2 && rig.store->lastCompletedGeneration() == second; }));
    // Each command's start and end appear as a pair, in the order sent, so the second one started
    // only after the first ended.
    EXPECT_EQ(rig.engine->log, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));
    // The first command failed, yet the second ran and its report was applied.
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::playing);
    EXPECT_EQ(rig.store->state().playback.current->title(), "Song 1");
}

// A command starts only once the event loop has done the rest of the pass in which its turn came:
// work queued beside the action that asked for it, or beside the report of the command before it,
// comes first.
TEST(AppStoreEngineChain, EachCommandWaitsForTheEndOfTheEventLoopsPass)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    ASSERT_NE(rig.engine, nullptr);
    // Timers due in the same pass as the task's start, started after it: they fire before the pass ends.
    QTimer besideTheAction;
    besideTheAction.setSingleShot(true);
    QObject::connect(&besideTheAction, &QTimer::timeout, [&] { rig.engine->log.push_back("beside the action"); });
    QTimer afterTheReport;
    afterTheReport.setSingleShot(true);
    QObject::connect(&afterTheReport, &QTimer::timeout, [&] { rig.engine->log.push_back("after the report"); });
    bool firstReport = true;
    QObject::connect(rig.store.get(), &AppStore::received, [&](const Action& action) {
        // std::exchange returns true only the first time, so the timer is started for the first
        // engine report and for no later one.
        if (std::holds_alternative<Action::EngineReport>(action.value) && std::exchange(firstReport, false)) {
            afterTheReport.start(0);
        }
    });
    rig.store->send(Action::Play{songs(3), 0, std::nullopt});
    rig.store->send(Action::Play{songs(3), 1, std::nullopt});
    // This is started after both Plays in the same pass; since it comes before "start 1" in the
    // log, the first command waited until that pass was over.
    besideTheAction.start(0);
    ASSERT_TRUE(waitUntil([&] { return rig.engine->log.size() == 6; }));
    EXPECT_EQ(rig.engine->log, (std::vector<std::string>{"beside the action", "start 1", "end 1", "after the report",
                                                         "start 2", "end 2"}));
}

TEST(AppStoreEngineChain, SpontaneousReportWhileACommandIsQueuedIsDropped)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    rig.store->send(Action::Play{songs(3), 0, std::nullopt});
    // Before the load answers, the engine says on its own that it stopped.
    rig.engine->onSpontaneousChange(EngineReport{PlaybackStatus::stopped, std::nullopt, 0, std::nullopt, rig.now});
    // The status is still loading, so the engine's report was thrown away while the load was
    // queued.
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::loading);

    ASSERT_TRUE(waitUntil([&] { return rig.store->state().playback.status == PlaybackStatus::playing; }));
    // Once every command has finished, a spontaneous report carries the last generation and applies.
    rig.engine->onSpontaneousChange(EngineReport{PlaybackStatus::paused, song("0"), 12, std::nullopt, rig.now});
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::paused);
}

TEST(AppStoreEngineChain, ATrackTheEngineCouldNotMakeHeardIsNamedInANotice)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    rig.store->send(Action::Play{songs(3), 0, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().playback.status == PlaybackStatus::playing; }));

    // The false flag is passed to onFailure together with the text; the notice shown is that text
    // as it stands.
    rig.engine->onFailure({"Song 0 can't be played here: Apple Music offers no preview for it", false});
    EXPECT_EQ(rig.store->state().notice, "Song 0 can't be played here: Apple Music offers no preview for it");
    // Where the engine went comes as its report: on to the next song.
    rig.engine->onSpontaneousChange(EngineReport{PlaybackStatus::playing, song("1"), 0, std::nullopt, rig.now});
    EXPECT_EQ(rig.store->state().playback.current->title(), "Song 1");
    EXPECT_EQ(rig.store->state().playback.status, PlaybackStatus::playing);
}

TEST(AppStoreEngineChain, PlayingSilentlyForWantOfASoundOutputIsSaidOnce)
{
    StoreRig rig;
    rig.store->startAfterRestore();
    EXPECT_EQ(rig.store->state().notice, std::nullopt);
    OutputDevices::reportSilentOutput();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().notice.has_value(); }));
    EXPECT_EQ(rig.store->state().notice, "No sound output was found; Quillfern is playing silently");

    rig.store->send(Action::DismissNotice{});
    // A second silent-output report after the notice was dismissed brings no new notice, even once
    // playback has started.
    OutputDevices::reportSilentOutput();
    rig.store->send(Action::Play{songs(2), 0, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().playback.status == PlaybackStatus::playing; }));
    EXPECT_EQ(rig.store->state().notice, std::nullopt);
}

// One resume scenario: the restored elapsed time, whether the engine already holds a track, and
// the command labels expected from kindOf.
struct ResumeCase {
    double anchor;
    bool routerHoldsTrack;
    std::vector<std::string> expected;
};

// Labels a command for comparison, for example "load 2 play" for a Load with two songs up next and
// play set, or "resume"; any other kind is "other".
std::string kindOf(const EngineCommand& command)
{
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, EngineCommand::Load>) {
                return "load " + std::to_string(value.upNext.size()) + (value.play ? " play" : "");
            } else if constexpr (std::is_same_v<Case, EngineCommand::Seek>) {
                // std::to_string gives six decimals and the label keeps four characters: 42.5
                // gives "42.5", 5.0 gives "5.00" and 1.05 gives "1.05".
                return "seek " + std::to_string(value.seconds).substr(0, 4);
            } else if constexpr (std::is_same_v<Case, EngineCommand::Resume>) {
                return "resume";
            } else {
                return "other";
            }
        },
        command.value);
}

class ResumeRewrite : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeRewrite, RestoredQueueLoadsThenSeeksPastOneSecond)
{
    const ResumeCase& scenario = GetParam();
    StoreRig rig;
    Snapshot snapshot;
    snapshot.account = "am-us";
    snapshot.savedAt = rig.now;
    snapshot.nowPlaying = song("a");
    snapshot.upNext = {song("b"), song("c")};
    // The anchor is the restored elapsed time; the cases show a seek follows the load only when it
    // is above one second, so 0.8 and 1.0 give just the load.
    snapshot.elapsed = scenario.anchor;
    rig.store->send(Action::Restored{snapshot});
    rig.store->startAfterRestore();
    if (scenario.routerHoldsTrack) {
        // Once the engine holds a track, the cases expect a lone resume rather than a load and a
        // seek.
        rig.engine->current = song("z");
    }
    rig.store->send(Action::TogglePlayPause{});
    ASSERT_TRUE(waitUntil([&] { return rig.engine->performed.size() >= scenario.expected.size(); }));
    // Extra time after the expected count is reached, so a command sent late would still be caught
    // by the comparison below.
    spin(60);
    std::vector<std::string> kinds;
    for (const EngineCommand& command : rig.engine->performed) {
        kinds.push_back(kindOf(command));
    }
    EXPECT_EQ(kinds, scenario.expected);
}

INSTANTIATE_TEST_SUITE_P(
    AppStore, ResumeRewrite,
    ::testing::Values(ResumeCase{42.5, false, {"load 2 play", "seek 42.5"}}, ResumeCase{0.8, false, {"load 2 play"}},
                      ResumeCase{1.0, false, {"load 2 play"}}, ResumeCase{1.05, false, {"load 2 play", "seek 1.05"}},
                      ResumeCase{5.0, false, {"load 2 play", "seek 5.00"}}, ResumeCase{42.5, true, {"resume"}}));

// The engines start without a repeat mode of their own: a restored one reaches them before the
// restored queue loads.
TEST(AppStoreEngineChain, ARestoredRepeatModeReachesTheEngineBeforeItsFirstLoad)
{
    StoreRig rig;
    Snapshot snapshot;
    snapshot.account = "am-us";
    snapshot.savedAt = rig.now;
    snapshot.nowPlaying = song("a");
    snapshot.repeatMode = RepeatMode::one;
    rig.store->send(Action::Restored{snapshot});
    rig.store->startAfterRestore();
    rig.store->send(Action::TogglePlayPause{});
    // The log ends with "end 2" once the second command has finished, so both commands have run
    // before they are checked.
    ASSERT_TRUE(waitUntil([&] { return !rig.engine->log.empty() && rig.engine->log.back() == "end 2"; }));
    ASSERT_EQ(rig.engine->performed.size(), 2U);
    const EngineCommand told{EngineCommand::SetRepeat{RepeatMode::one}};
    // SetRepeat comes first, ahead of the load, because the engines start without a repeat mode of
    // their own.
    EXPECT_EQ(rig.engine->performed[0], told);
    // Zero songs up next, because this snapshot only sets a now-playing track.
    EXPECT_EQ(kindOf(rig.engine->performed[1]), "load 0 play");
}

} // namespace
} // namespace qf
