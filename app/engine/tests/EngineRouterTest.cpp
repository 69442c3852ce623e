#include "app/engine/EngineRouter.h"
#include "app/engine/tests/EngineFixtures.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/ToneFiles.h"
#include "platform/musickit/ManualPlayerClock.h"

#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace qf {
namespace {

using namespace qf::testing;
using Command = EngineCommand;
using PlayerStatus = MusicPlayerState::PlaybackStatus;
using Tone = testing::ToneFiles::Tone;

class EngineRouterTest : public ::testing::Test {
protected:
    // With manual checks the music engine reports what its player did only at checks.runAll().
    explicit EngineRouterTest(bool manualChecks = false)
    {
        ApplicationMusicPlayer::Options options;
        options.clock = clock;
        options.silentWithoutPreview = true;
        player = std::make_unique<ApplicationMusicPlayer>(options);
        build(std::make_shared<MusicKitEngine>(service, engineOptions(manualChecks)),
              std::make_shared<LocalEngine>(output, tap));
    }

    MusicKitEngine::Options engineOptions(bool manualChecks)
    {
        MusicKitEngine::Options options;
        options.player = player.get();
        options.signposter = &signposter;
        if (manualChecks) {
            options.schedule = checks.function();
        }
        return options;
    }

    void build(std::shared_ptr<MusicKitEngine> musicKit, std::shared_ptr<LocalEngine> localEngine)
    {
        router = std::make_unique<EngineRouter>(std::move(musicKit), std::move(localEngine));
        router->onSpontaneousChange = [this](const EngineReport& report) { reports.push_back(report); };
    }

    // Longer than the player buffers ahead (about 1.5 s): its first sound, told from the decoding
    // thread, then always comes while the file is still current, however busy the machine.
    Track local(const std::string& name, double seconds = 2)
    {
        const std::string path = files.make(QString::fromStdString(name + ".flac"), Tone{seconds, 440, 44100, 2, {}});
        return Track(ItemRef::local(Url::fromLocalPath(path)), name, "Tone Artist", "Tones", seconds);
    }

    Outcome run(EngineCommand command) { return testing::run(*router, std::move(command)); }

    EngineReport perform(EngineCommand command) { return testing::perform(*router, std::move(command)); }

    // Plays the local output and runs events until `done`.
    template <typename Done> bool renderUntil(Done done)
    {
        return spinUntil([&] {
            output->render(1024);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return done();
        });
    }

    void settle() { QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(80))); }

    ToneFiles files;
    ManualSchedule checks;
    std::shared_ptr<FakeMusicService> service = std::make_shared<FakeMusicService>();
    std::shared_ptr<ManualPlayerClock> clock = std::make_shared<ManualPlayerClock>();
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    VisTap tap;
    Signposter signposter{""};
    std::unique_ptr<ApplicationMusicPlayer> player;
    std::unique_ptr<EngineRouter> router;
    std::vector<EngineReport> reports;
};

TEST(EngineRouterSplitTest, CutsTheLeadingRunOfTheSameKind)
{
    const Track a(ItemRef::local(Url::fromLocalPath("/m/a.mp3")), "A", "", "", 1);
    const Track b(ItemRef::local(Url::fromLocalPath("/m/b.mp3")), "B", "", "", 1);
    const Track c = catalogTrack("3");
    const Track d(ItemRef::local(Url::fromLocalPath("/m/d.mp3")), "D", "", "", 1);
    const Track lib = libraryTrack("4");
    const std::vector<Track> tracks{a, b, c, d};

    EXPECT_EQ(EngineRouter::split(tracks, a), (EngineRouter::Split{{a, b}, {c, d}}));
    EXPECT_EQ(EngineRouter::split(tracks, c), (EngineRouter::Split{{}, tracks}));
    EXPECT_EQ(EngineRouter::split({lib, c, a}, c), (EngineRouter::Split{{lib, c}, {a}}));
    EXPECT_EQ(EngineRouter::split({}, c), (EngineRouter::Split{}));
}

TEST_F(EngineRouterTest, CommandsBeforeAnyLoadReportStoppedAndChangeNothing)
{
    for (const Command& command : std::vector<Command>{
             Command::Next{}, Command::Resume{}, Command::Pause{}, Command::Previous{false}, Command::Seek{3},
             Command::SetRepeat{RepeatMode::all}, Command::SyncUpNext{{catalogTrack("1")}}}) {
        const EngineReport report = perform(command);
        EXPECT_EQ(report.status, PlaybackStatus::stopped);
        EXPECT_EQ(report.current, std::nullopt);
        EXPECT_EQ(report.elapsed, 0);
    }
    EXPECT_FALSE(router->hasActiveEngine());
    EXPECT_TRUE(router->later().empty());
    EXPECT_TRUE(player->queue().entries().empty());
}

// The mode reaches both engines, also before the first load: the run that plays next repeats
// whichever engine takes it.
TEST_F(EngineRouterTest, TheRepeatModeReachesBothEnginesBeforeAnyLoad)
{
    perform(Command::SetRepeat{RepeatMode::one});
    EXPECT_EQ(player->state().repeatMode(), MusicPlayerState::RepeatMode::one);
    const Track a = local("a");
    const Track b = catalogTrack("2", 2);
    perform(Command::Load{a, {b}, true});
    ASSERT_TRUE(renderUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports.back().current, a);
    EXPECT_EQ(reports.back().status, PlaybackStatus::playing);
    EXPECT_EQ(router->later(), std::vector<Track>{b});
}

TEST_F(EngineRouterTest, AMixedQueuePlaysThroughHandingOverBothWays)
{
    const Track a = local("a");
    const Track b = catalogTrack("2", 2);
    const Track c = libraryTrack("3", 2);
    const Track d = local("d");

    // A local track is loading until its first sound is heard, which plays the run.
    const EngineReport loaded = perform(Command::Load{a, {b, c, d}, true});
    EXPECT_EQ(loaded.current, a);
    EXPECT_EQ(loaded.status, PlaybackStatus::loading);
    EXPECT_EQ(router->later(), (std::vector<Track>{b, c, d}));
    ASSERT_TRUE(renderUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports.back().current, a);
    EXPECT_EQ(reports.back().status, PlaybackStatus::playing);

    // A run of one local track hands over when it ends: the next track loads, then plays.
    ASSERT_TRUE(renderUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports[1].current, b);
    EXPECT_EQ(reports[1].status, PlaybackStatus::loading);
    EXPECT_EQ(reports[2].current, b);
    EXPECT_EQ(reports[2].status, PlaybackStatus::playing);
    EXPECT_EQ(router->later(), (std::vector<Track>{d}));
    EXPECT_EQ(router->musicKit().queuedTitles(), (std::vector<QString>{"Song 3"}));
    EXPECT_NE(router->localEngine()->report().status, PlaybackStatus::playing);

    clock->advance(2.5);
    ASSERT_TRUE(spinUntil([&] { return reports.size() == 4; }));
    EXPECT_EQ(reports.back().current, c);

    clock->advance(2);
    ASSERT_TRUE(spinUntil([&] { return reports.size() == 6; }));
    EXPECT_EQ(reports[4].current, d);
    EXPECT_EQ(reports[4].status, PlaybackStatus::loading);
    EXPECT_EQ(reports.back().current, d);
    EXPECT_EQ(reports.back().status, PlaybackStatus::loading); // until its first sound
    EXPECT_TRUE(router->later().empty());
    EXPECT_NE(player->state().playbackStatus(), PlayerStatus::playing);

    // The last run's end has nothing to hand over and reaches the store.
    ASSERT_TRUE(renderUntil([&] { return !reports.back().current; }));
    EXPECT_EQ(reports[6].current, d);
    EXPECT_EQ(reports[6].status, PlaybackStatus::playing);
    EXPECT_EQ(reports.back().status, PlaybackStatus::stopped);
    EXPECT_EQ(reports.back().current, std::nullopt);
}

// Under repeat all a run of local files goes round only when nothing follows it: tracks of the
// other kind after it start at its end.
TEST_F(EngineRouterTest, UnderRepeatAllALocalRunFollowedByOthersHandsOver)
{
    perform(Command::SetRepeat{RepeatMode::all});
    const Track a = local("a");
    const Track b = catalogTrack("2", 2);
    perform(Command::Load{a, {b}, true});
    ASSERT_TRUE(renderUntil([&] { return !reports.empty() && reports.back().current == b; }));
    EXPECT_EQ(reports.back().status, PlaybackStatus::playing);

    // Once the queue holds nothing after the run, it goes round.
    reports.clear();
    perform(Command::Load{a, {}, true});
    ASSERT_TRUE(renderUntil([&] { return reports.size() >= 3; }));
    for (const EngineReport& report : reports) {
        EXPECT_EQ(report.current, a);
        EXPECT_EQ(report.status, PlaybackStatus::playing);
    }
}

TEST_F(EngineRouterTest, LoadingTheOtherKindPausesTheEngineBeingLeft)
{
    perform(Command::Load{catalogTrack("1"), {catalogTrack("2")}, true});
    const Track x = local("x");
    const Track y = local("y");
    const Track z = catalogTrack("3");
    const Track w = local("w");

    const EngineReport loaded = perform(Command::Load{x, {y, z, w}, true});
    EXPECT_EQ(player->state().playbackStatus(), PlayerStatus::paused);
    EXPECT_EQ(loaded.current, x);
    EXPECT_EQ(router->later(), (std::vector<Track>{z, w}));
    EXPECT_EQ(perform(Command::Next{}).current, y);

    // The run is cut by the kind the engine holds.
    perform(Command::SyncUpNext{{w, z, y}});
    EXPECT_EQ(router->later(), (std::vector<Track>{z, y}));
    EXPECT_EQ(perform(Command::Next{}).current, w);
    EXPECT_EQ(perform(Command::Next{}).current, std::nullopt);

    perform(Command::SyncUpNext{{catalogTrack("8")}});
    EXPECT_EQ(router->later(), (std::vector<Track>{z, y}));

    // The inactive engine's reports are dropped.
    reports.clear();
    QCoro::waitFor(player->play());
    settle();
    EXPECT_TRUE(reports.empty());
}

TEST_F(EngineRouterTest, AStoreLoadDuringAHandOverWinsAndOnlyOneEnginePlays)
{
    struct Case {
        const char* name;
        bool toLocal;
    };
    for (const Case& testCase : {Case{"store loads a local track", true}, Case{"store loads a catalog track", false}}) {
        SCOPED_TRACE(testCase.name);
        reports.clear();
        const Track a = local("a");
        perform(Command::Load{a, {catalogTrack("2"), catalogTrack("3")}, true});
        service->delay = std::chrono::milliseconds(60);
        const std::size_t requests = service->requests.size();
        ASSERT_TRUE(renderUntil([&] { return service->requests.size() > requests; }));

        const Track newer = testCase.toLocal ? local("n") : catalogTrack("9");
        const EngineReport loaded = perform(Command::Load{newer, {}, true});
        service->delay = std::chrono::milliseconds(0);
        // The older load's delayed answer arrives only now, and must not win.
        ASSERT_TRUE(spinUntil([&] { return service->answered == service->requests.size(); }));

        EXPECT_EQ(loaded.current, newer);
        EXPECT_EQ(router->report().current, newer);
        // A local track plays once it is heard, and nothing plays it here.
        EXPECT_EQ(router->report().status, testCase.toLocal ? PlaybackStatus::loading : PlaybackStatus::playing);
        EXPECT_EQ(player->state().playbackStatus() == PlayerStatus::playing, !testCase.toLocal);
        EXPECT_EQ(router->localEngine()->report().status == PlaybackStatus::loading, testCase.toLocal);
        // Besides the first sound of the run that ended, the overtaken hand-over told only that
        // its track was loading.
        ASSERT_EQ(reports.size(), 2U);
        EXPECT_EQ(reports[0].current, a);
        EXPECT_EQ(reports[0].status, PlaybackStatus::playing);
        EXPECT_EQ(reports[1].status, PlaybackStatus::loading);
        EXPECT_EQ(reports[1].current, catalogTrack("2"));
        perform(Command::Pause{});
    }
}

// Hand-overs, with the music engine's reports run by hand so that each step happens exactly
// where the test puts it.
class EngineRouterHandOverTest : public EngineRouterTest {
protected:
    EngineRouterHandOverTest() : EngineRouterTest(true) {}

    // The music player runs out of songs, as when the user skips past the last one outside the
    // app, and the music engine reports it.
    void runOutOfSongs()
    {
        QCoro::waitFor(player->skipToNextEntry());
        checks.runAll();
    }

    // Runs the event loop until everything already posted to it has run, a queued hand-over included.
    void runPostedEvents()
    {
        bool reached = false;
        QTimer::singleShot(0, router.get(), [&reached] { reached = true; });
        ASSERT_TRUE(spinUntil([&] { return reached; }));
    }

    void expectNoHandOver(const std::optional<Track>& current, const std::vector<Track>& later)
    {
        EXPECT_EQ(router->report().current, current);
        EXPECT_EQ(router->later(), later);
        EXPECT_NE(router->localEngine()->report().status, PlaybackStatus::playing);
    }
};

TEST_F(EngineRouterHandOverTest, OnlyARunThatPlayedIsHandedOverWhenItEnds)
{
    for (const bool played : {false, true}) {
        SCOPED_TRACE(played ? "the run played" : "the run was loaded without playing");
        reports.clear();
        const Track next = local("next");
        perform(Command::Load{catalogTrack("1"), {next}, played});
        runOutOfSongs();
        runPostedEvents();
        if (played) {
            ASSERT_TRUE(spinUntil([&] { return !reports.empty(); }));
            EXPECT_EQ(reports.back().current, next);
            EXPECT_EQ(reports.back().status, PlaybackStatus::loading); // until its first sound
        } else {
            ASSERT_EQ(reports.size(), 1U);
            EXPECT_EQ(reports[0].status, PlaybackStatus::stopped);
            expectNoHandOver(std::nullopt, {next});
        }
    }
}

TEST_F(EngineRouterHandOverTest, AStoreLoadStartedAfterTheRunEndedIsNotOverriddenByTheHandOver)
{
    perform(Command::Load{catalogTrack("1"), {local("next")}, true});
    runOutOfSongs();
    const Track chosen = catalogTrack("9");
    const Track after = local("after");
    const EngineReport loaded = perform(Command::Load{chosen, {after}, true});
    runPostedEvents();
    EXPECT_EQ(loaded.current, chosen);
    expectNoHandOver(chosen, {after});
    EXPECT_EQ(player->state().playbackStatus(), PlayerStatus::playing);
}

TEST_F(EngineRouterHandOverTest, ARunThatEndsWhileALoadIsRunningIsNotHandedOver)
{
    perform(Command::Load{catalogTrack("1", 2), {catalogTrack("2", 2)}, true});
    // Resolving waits for the event loop, so the load stays running through the steps below.
    service->delay = std::chrono::milliseconds(10);
    const Track chosen = catalogTrack("9");
    const Track after = local("after");
    QCoro::Task<EngineReport> loading = router->perform(Command::Load{chosen, {after}, true});

    // Meanwhile the old queue plays on to its end.
    clock->advance(2.5);
    checks.runAll();
    clock->advance(2);
    checks.runAll();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().status, PlaybackStatus::stopped);

    EXPECT_EQ(QCoro::waitFor(std::move(loading)).current, chosen);
    runPostedEvents();
    expectNoHandOver(chosen, {after});
}

// A music engine whose next load waits until the test releases it and then reports playing, as an
// engine might that does not fail a load a newer one overtook.
class HeldLoadEngine : public MusicKitEngine {
public:
    using MusicKitEngine::MusicKitEngine;

    QCoro::Task<EngineReport> perform(EngineCommand command) override
    {
        const auto* load = std::get_if<EngineCommand::Load>(&command.value);
        if (load == nullptr || !holdNext) {
            EngineReport report = co_await MusicKitEngine::perform(std::move(command));
            co_return report;
        }
        holdNext = false;
        const Track current = load->current;
        release.start();
        holding = true;
        if (reportWhileHeld && onSpontaneousChange) {
            // What the player says while it loads: the new song, paused, its preview's length not known.
            onSpontaneousChange(EngineReport{PlaybackStatus::paused, current, 0, std::nullopt, 0, 0.0});
        }
        co_await release.future();
        holding = false;
        if (failHeld) {
            throw std::runtime_error("the held load fails");
        }
        co_return EngineReport{PlaybackStatus::playing, current, 0, std::nullopt, 0};
    }

    bool holdNext = false;
    bool reportWhileHeld = false;
    bool failHeld = false;
    bool holding = false;
    QPromise<void> release;
};

TEST_F(EngineRouterHandOverTest, AHandOverTellsItsTrackLoadingAndThenOnlyWhereItsLoadLeftIt)
{
    auto held = std::make_shared<HeldLoadEngine>(service, engineOptions(true));
    build(held, router->localEngine());
    held->reportWhileHeld = true;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the load fails" : "the load plays");
        reports.clear();
        held->holdNext = true;
        held->failHeld = fails;
        held->release = QPromise<void>();
        const Track next = catalogTrack("2");
        const Track a = local("a");
        perform(Command::Load{a, {next}, true});
        ASSERT_TRUE(renderUntil([&] { return held->holding; }));
        // The local track's first sound, then the hand-over's word.
        ASSERT_EQ(reports.size(), 2U);
        EXPECT_EQ(reports[0].status, PlaybackStatus::playing);
        EXPECT_EQ(reports[0].current, a);
        EXPECT_EQ(reports[1].status, PlaybackStatus::loading);
        EXPECT_EQ(reports[1].current, next);

        held->release.finish();
        ASSERT_TRUE(spinUntil([&] { return reports.size() == 3; }));
        runPostedEvents();
        ASSERT_EQ(reports.size(), 3U);
        EXPECT_EQ(reports[2].status, fails ? PlaybackStatus::paused : PlaybackStatus::playing);
        EXPECT_EQ(reports[2].current, next);
    }
}

TEST_F(EngineRouterHandOverTest, AnOvertakenLoadDoesNotMarkTheNewerRunAsPlayed)
{
    auto held = std::make_shared<HeldLoadEngine>(service, engineOptions(true));
    build(held, router->localEngine());
    held->holdNext = true;
    QCoro::Task<EngineReport> overtaken = router->perform(Command::Load{catalogTrack("1"), {local("a")}, true});

    // The newer run is loaded without playing, then the older load reports playing.
    const Track newer = catalogTrack("2");
    const Track next = local("next");
    perform(Command::Load{newer, {next}, false});
    held->release.finish();
    EXPECT_EQ(QCoro::waitFor(std::move(overtaken)).status, PlaybackStatus::playing);

    reports.clear();
    runOutOfSongs();
    runPostedEvents();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].status, PlaybackStatus::stopped);
    expectNoHandOver(std::nullopt, {next});
}

TEST_F(EngineRouterTest, StagingGoesToTheMusicEngine)
{
    QCoro::waitFor(router->stage(catalogTrack("1"), {catalogTrack("2")}));
    EXPECT_EQ(router->musicKit().stagedFirst(), catalogTrack("1").ref());
    EXPECT_FALSE(router->hasActiveEngine());
    perform(Command::Load{catalogTrack("1"), {catalogTrack("2")}, true});
    EXPECT_EQ(MusicKitEngine::lastLoadPhases().count("prepared"), 1U);
}

} // namespace
} // namespace qf
