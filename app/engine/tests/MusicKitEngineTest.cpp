/*
 * Drives MusicKitEngine against a FakeMusicService and an ApplicationMusicPlayer whose clock only
 * moves when advanced, and whose container loader always answers with one fixed three-song album.
 * The tests check the player's queue, status and repeat mode, the batch sizes the service was
 * asked for, the recorded load phases, and the reports the engine makes on its own. The fixture
 * builds the player first and the engine over it, so makeEngine can swap in an engine with a
 * shorter player limit or a manual schedule while the player, service and spontaneous list stay
 * shared. Commands go through run when a failure is expected, or perform when a report is needed.
 * The last tests use the shared player or a ManualPlayer instead.
 */
#include "app/engine/MusicKitEngine.h"
#include "app/engine/tests/EngineFixtures.h"
#include "platform/musickit/ManualPlayerClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace qf::testing;
using Command = EngineCommand;
using PlayerStatus = MusicPlayerState::PlaybackStatus;

// Ids run consecutively from first, so catalogTracks(101, 451) covers 101 through 551, whose
// titles the fake service gives as Song 101 through Song 551.
std::vector<Track> catalogTracks(int first, int count)
{
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i) {
        tracks.push_back(catalogTrack(std::to_string(first + i)));
    }
    return tracks;
}

class MusicKitEngineTest : public ::testing::Test {
protected:
    MusicKitEngineTest()
    {
        ApplicationMusicPlayer::Options options;
        options.clock = clock;
        options.silentWithoutPreview = true;
        options.audioOutput = nullptr;
        // Each loaded collection yields the same three songs, and an id starting with "i." marks a
        // library song. This lets the LoadCollection test check that up next is mapped by resource
        // type. When containerNeverAnswers is set, the loader first sleeps an hour, so the
        // engine's player limit expires before it answers.
        options.containerLoader = [this](ApplicationMusicPlayer::QueueItem) -> QCoro::Task<std::vector<MusicTrack>> {
            if (containerNeverAnswers) {
                co_await QCoro::sleepFor(std::chrono::hours(1));
            }
            std::vector<MusicTrack> tracks;
            for (const char* id : {"1", "i.2", "3"}) {
                Song song;
                song.id = {id};
                song.title = QString("Album song ") + id;
                song.duration = 5;
                song.isLibrary = std::string_view(id).starts_with("i.");
                tracks.emplace_back(song);
            }
            co_return tracks;
        };
        player = std::make_unique<ApplicationMusicPlayer>(options);
        // A 60-second limit keeps the timeout out of reach in every test except the one that
        // builds its own 50 ms engine.
        engine = makeEngine(std::chrono::milliseconds(60000));
    }

    std::shared_ptr<MusicKitEngine> makeEngine(std::chrono::milliseconds limit, MusicKitEngine::Schedule schedule = {})
    {
        MusicKitEngine::Options options;
        options.player = player.get();
        options.playerLimit = limit;
        options.signposter = &signposter;
        options.schedule = std::move(schedule);
        auto made = std::make_shared<MusicKitEngine>(service, options);
        // Every unprompted report is collected here. Tests clear the list after their own setup
        // commands so those reports are not counted.
        made->onSpontaneousChange = [this](const EngineReport& report) { spontaneous.push_back(report); };
        return made;
    }

    Outcome run(EngineCommand command) { return testing::run(*engine, std::move(command)); }

    EngineReport perform(EngineCommand command) { return testing::perform(*engine, std::move(command)); }

    // waitFor blocks until staging's task has finished, so the checks that follow see the staged
    // state.
    void stage(Track current, std::vector<Track> upNext)
    {
        QCoro::waitFor(engine->stage(std::move(current), std::move(upNext)));
    }

    // std::map iterates in key order, so the phases come back sorted alphabetically (play,
    // prepare, queue, resolve), not in the order they ran.
    std::vector<std::string> keys(const std::map<std::string, double>& map)
    {
        std::vector<std::string> result;
        for (const auto& [key, value] : map) {
            result.push_back(key);
        }
        return result;
    }

    std::shared_ptr<FakeMusicService> service = std::make_shared<FakeMusicService>();
    std::shared_ptr<ManualPlayerClock> clock = std::make_shared<ManualPlayerClock>();
    std::unique_ptr<ApplicationMusicPlayer> player;
    Signposter signposter{""};
    std::shared_ptr<MusicKitEngine> engine;
    std::vector<EngineReport> spontaneous;
    // The container loader reads this flag each time it runs, so a test can set it after the
    // fixture is built.
    bool containerNeverAnswers = false;
};

TEST_F(MusicKitEngineTest, LoadQueuesTheHeadFirstAndExtendsTheRestInTheBackground)
{
    const Track current = catalogTrack("100");
    const std::vector<Track> upNext = catalogTracks(101, 451);

    const EngineReport loaded = perform(Command::Load{current, upNext, true});
    EXPECT_EQ(loaded.status, PlaybackStatus::playing);
    EXPECT_EQ(loaded.current, current);
    EXPECT_EQ(loaded.upNext, std::nullopt);
    EXPECT_EQ(player->state().playbackStatus(), PlayerStatus::playing);
    EXPECT_EQ(keys(MusicKitEngine::lastLoadPhases()),
              (std::vector<std::string>{"play", "prepare", "queue", "resolve"}));

    ASSERT_TRUE(spinUntil([&] { return player->queue().entries().size() == 452; }));
    // The first request is the current song plus fifty following (51). The other 400 come in two
    // batches of 200, and the last song in a batch of 1: 51 + 200 + 200 + 1 = 452 queue entries.
    EXPECT_EQ(service->requests, (std::vector<std::size_t>{51, 200, 200, 1}));
    const std::vector<QString> titles = engine->queuedTitles();
    ASSERT_EQ(titles.size(), 451U);
    EXPECT_EQ(titles.front(), "Song 101");
    EXPECT_EQ(titles.back(), "Song 551");
}

TEST_F(MusicKitEngineTest, ReplacingWhatFollowsStopsTheExtensionWhileItResolves)
{
    // Long enough that a busy machine still sends the replacement while the extension's request is out.
    service->delay = std::chrono::milliseconds(300);
    perform(Command::Load{catalogTrack("1"), catalogTracks(2, 451), true});
    // Load queued only the head batch of 51. The remaining 400 are still being added in the
    // background.
    EXPECT_EQ(player->queue().entries().size(), 51U);
    ASSERT_TRUE(spinUntil([&] { return service->requests.size() == 2; }));

    perform(Command::SyncUpNext{{catalogTrack("9")}});
    // The extension's answer, arriving after the replacement, is dropped.
    ASSERT_TRUE(spinUntil([&] { return service->answered == service->requests.size(); }));
    EXPECT_EQ(engine->queuedTitles(), (std::vector<QString>{"Song 9"}));
    // Only one 200 extension batch went out before the replacement, then one request of 1 for the
    // new up next. No further extension batches were sent.
    EXPECT_EQ(service->requests, (std::vector<std::size_t>{51, 200, 1}));
}

TEST_F(MusicKitEngineTest, ACurrentTrackThatDoesNotResolveFailsAndLeavesTheQueue)
{
    perform(Command::Load{catalogTrack("1"), {}, true});
    const auto before = player->queue().entries();
    const auto phases = MusicKitEngine::lastLoadPhases();
    service->unresolvable = {"Song 7"};
    // A local file has nothing the music service can resolve, so it fails with the same message as
    // the unresolvable catalog song.
    const Track local(ItemRef::local(Url::fromLocalPath("/music/x.mp3")), "Local X", "A", "B", 3);

    for (const Track& current : {catalogTrack("7"), local}) {
        const Outcome failed = run(Command::Load{current, {catalogTrack("8")}, true});
        EXPECT_EQ(failureText(failed), std::string(current.title()) + " is not available to play.");
        // A failed load leaves the queue exactly as the earlier successful load left it.
        EXPECT_EQ(player->queue().entries(), before);
    }
    // Failed loads do not overwrite the phases recorded by the last successful load.
    EXPECT_EQ(MusicKitEngine::lastLoadPhases(), phases);
}

TEST_F(MusicKitEngineTest, ALaterDuplicateOfTheCurrentSongDoesNotMakeItUnavailable)
{
    const Track current = catalogTrack("5");
    const Track duplicate = libraryTrack("5");
    // The catalog song, its library duplicate and an unrelated title all resolve to song 5.
    // Loading must still keep the catalog track as current, even though a later up next entry
    // resolves to the same song.
    service->sameSong = {{"Song 5", "5"}};
    service->sameSong[std::string(duplicate.title())] = "5";
    const Track other(ItemRef::library("i.9"), "Other title", "Artist", "Album", 10);
    service->sameSong[std::string(other.title())] = "5";

    const EngineReport loaded = perform(Command::Load{current, {other}, true});
    EXPECT_EQ(loaded.current, current);
}

TEST_F(MusicKitEngineTest, PlayerCommandsMapToThePlayer)
{
    perform(Command::Load{catalogTrack("1"), catalogTracks(2, 2), true});

    EXPECT_EQ(perform(Command::Pause{}).status, PlaybackStatus::paused);
    EXPECT_EQ(perform(Command::Resume{}).status, PlaybackStatus::playing);
    EXPECT_EQ(perform(Command::Next{}).current, catalogTrack("2"));
    EXPECT_EQ(perform(Command::Previous{false}).current, catalogTrack("1"));
    // With 3 seconds played, Previous{true} yields an elapsed time of 0, the start of the current
    // track.
    clock->advance(3);
    EXPECT_NEAR(perform(Command::Previous{true}).elapsed, 0, 1e-9);
    EXPECT_NEAR(perform(Command::Seek{4.5}).elapsed, 4.5, 1e-9);

    // Each engine repeat mode sets the matching player mode; off maps to the player's none.
    for (const auto& [mode, expected] : std::vector<std::pair<RepeatMode, MusicPlayerState::RepeatMode>>{
             {RepeatMode::all, MusicPlayerState::RepeatMode::all},
             {RepeatMode::one, MusicPlayerState::RepeatMode::one},
             {RepeatMode::off, MusicPlayerState::RepeatMode::none}}) {
        perform(Command::SetRepeat{mode});
        EXPECT_EQ(player->state().repeatMode(), expected);
    }

    // SyncUpNext replaces what follows in the queue but keeps the current entry.
    const EngineReport synced = perform(Command::SyncUpNext{{catalogTrack("9"), catalogTrack("8")}});
    EXPECT_EQ(synced.current, catalogTrack("1"));
    EXPECT_EQ(engine->queuedTitles(), (std::vector<QString>{"Song 9", "Song 8"}));
}

TEST_F(MusicKitEngineTest, SyncUpNextWithoutACurrentEntryChangesNothing)
{
    const EngineReport report = perform(Command::SyncUpNext{{catalogTrack("9")}});
    EXPECT_EQ(report.current, std::nullopt);
    EXPECT_TRUE(player->queue().entries().empty());
}

TEST_F(MusicKitEngineTest, WholeCollectionLoadReportsWhatThePlayerChose)
{
    const Collection artist(ItemRef::catalog("77"), ItemKind::artist, "Some Band", "");
    // An artist cannot be loaded as a whole collection, and the failure message names it.
    EXPECT_EQ(failureText(run(Command::LoadCollection{artist, false})), "Some Band is not available to play.");

    const Collection album(ItemRef::catalog("78"), ItemKind::album, "Record", "");
    const EngineReport loaded = perform(Command::LoadCollection{album, false});
    EXPECT_EQ(loaded.status, PlaybackStatus::playing);
    ASSERT_TRUE(loaded.current);
    EXPECT_EQ(loaded.current->title(), "Album song 1");
    EXPECT_TRUE(std::holds_alternative<CatalogID>(loaded.current->ref().value));
    ASSERT_TRUE(loaded.upNext);
    ASSERT_EQ(loaded.upNext->size(), 2U);
    // Songs the engine never resolved are mapped by the type of their resource.
    EXPECT_TRUE(std::holds_alternative<LibraryID>((*loaded.upNext)[0].ref().value));
    EXPECT_TRUE(std::holds_alternative<CatalogID>((*loaded.upNext)[1].ref().value));
}

TEST_F(MusicKitEngineTest, APlayerThatNeverAnswersFailsTheCommandInTime)
{
    // With a 50 ms limit and a loader that sleeps an hour, the command fails with the timeout
    // message instead of waiting for an answer.
    engine = makeEngine(std::chrono::milliseconds(50));
    containerNeverAnswers = true;
    const Collection album(ItemRef::catalog("78"), ItemKind::album, "Record", "");
    const Outcome outcome = run(Command::LoadCollection{album, false});
    EXPECT_EQ(failureText(outcome), "The music player did not answer in time.");
}

TEST_F(MusicKitEngineTest, ReportsATrackChangeOnceAfterTheBurst)
{
    perform(Command::Load{catalogTrack("1", 2), {catalogTrack("2", 2)}, true});
    // At 1 of 2 seconds the first track has not ended. The 60 ms wait lets any pending check run,
    // and none of them reports.
    clock->advance(1);
    QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(60)));
    EXPECT_TRUE(spontaneous.empty());

    // Another 1.5 seconds (2.5 in all) pass the end of the first track, so the player moves to the
    // second. The engine reports that change once, after the burst of player changes settles.
    clock->advance(1.5);
    ASSERT_TRUE(spinUntil([&] { return !spontaneous.empty(); }));
    QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(60)));
    ASSERT_EQ(spontaneous.size(), 1U);
    EXPECT_EQ(spontaneous[0].status, PlaybackStatus::playing);
    EXPECT_EQ(spontaneous[0].current, catalogTrack("2", 2));

    // Two more seconds end the last track. The player stops, and the report has no current track.
    clock->advance(2);
    ASSERT_TRUE(spinUntil([&] { return spontaneous.size() == 2; }));
    EXPECT_EQ(spontaneous[1].status, PlaybackStatus::stopped);
    EXPECT_EQ(spontaneous[1].current, std::nullopt);
}

TEST_F(MusicKitEngineTest, ABurstOfPlayerChangesIsCheckedOnceThirtyMillisecondsAfterItsLast)
{
    ManualSchedule checks;
    // The manual schedule records each check with its delay instead of running it, so the test
    // decides when each check fires and in what order.
    engine = makeEngine(std::chrono::milliseconds(60000), checks.function());
    perform(Command::Load{catalogTrack("1"), {catalogTrack("2")}, true});
    checks.runAll();
    spontaneous.clear();

    // Pausing and then skipping produce a burst of player changes, and each change arms its own
    // check.
    player->pause();
    QCoro::waitFor(player->skipToNextEntry());
    ASSERT_GE(checks.armed.size(), 2U);
    for (const ManualSchedule::Armed& armed : checks.armed) {
        EXPECT_EQ(armed.delay, std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(spontaneous.empty()) << "reported before the burst was over";
    // The last armed check is set aside. Running all the earlier ones must report nothing, and
    // only the last reports, with the state after the whole burst: paused on track 2.
    ManualSchedule::Armed last = checks.armed.back();
    checks.armed.pop_back();
    checks.runAll();
    EXPECT_TRUE(spontaneous.empty()) << "a check armed before the last one reported";
    last.check();
    ASSERT_EQ(spontaneous.size(), 1U);
    EXPECT_EQ(spontaneous[0].status, PlaybackStatus::paused);
    EXPECT_EQ(spontaneous[0].current, catalogTrack("2"));
}

TEST_F(MusicKitEngineTest, APauseAndResumeOfTheSameTrackAreReported)
{
    perform(Command::Load{catalogTrack("1", 20), {catalogTrack("2", 20)}, true});
    spontaneous.clear();
    player->pause();
    ASSERT_TRUE(spinUntil([&] { return spontaneous.size() == 1; }));
    EXPECT_EQ(spontaneous[0].status, PlaybackStatus::paused);
    EXPECT_EQ(spontaneous[0].current, catalogTrack("1", 20));
    QCoro::waitFor(player->play());
    ASSERT_TRUE(spinUntil([&] { return spontaneous.size() == 2; }));
    EXPECT_EQ(spontaneous[1].status, PlaybackStatus::playing);
    EXPECT_EQ(spontaneous[1].current, catalogTrack("1", 20));
}

// A track that ends and starts over keeps its song and status, yet is reported each time, so the
// time shown goes back to its start instead of standing at the end.
TEST_F(MusicKitEngineTest, ATrackThatStartsOverByItselfIsReportedEachTime)
{
    // Repeat one with a track after it, and repeat all with a single track, both bring track 1
    // back each time its 2 seconds run out.
    const struct {
        RepeatMode mode;
        std::vector<Track> upNext;
    } cases[] = {{RepeatMode::one, {catalogTrack("2", 2)}}, {RepeatMode::all, {}}};
    for (const auto& example : cases) {
        SCOPED_TRACE(static_cast<int>(example.mode));
        perform(Command::Load{catalogTrack("1", 2), example.upNext, true});
        perform(Command::SetRepeat{example.mode});
        spontaneous.clear();
        for (std::size_t round = 1; round <= 2; ++round) {
            clock->advance(2);
            ASSERT_TRUE(spinUntil([&] { return spontaneous.size() == round; }));
            EXPECT_EQ(spontaneous.back().current, catalogTrack("1", 2));
            EXPECT_EQ(spontaneous.back().status, PlaybackStatus::playing);
            EXPECT_EQ(spontaneous.back().elapsed, 0);
        }
        // Repeat is turned off so the next case's load does not start with the previous case's
        // mode still set.
        perform(Command::SetRepeat{RepeatMode::off});
    }
}

TEST_F(MusicKitEngineTest, TheStagedFastPathServesOnlyTheStagedSongAndTakesTheNewUpNext)
{
    stage(catalogTrack("1"), catalogTracks(2, 3));
    // Loading a song other than the one staged takes the normal path, so no prepared phase is
    // recorded.
    const EngineReport loaded = perform(Command::Load{catalogTrack("7"), catalogTracks(8, 2), true});
    EXPECT_EQ(loaded.current, catalogTrack("7"));
    EXPECT_EQ(engine->report().current, catalogTrack("7"));
    EXPECT_EQ(MusicKitEngine::lastLoadPhases().count("prepared"), 0U);

    // The staged song with another Up Next starts at once and then queues the new Up Next.
    stage(catalogTrack("1"), catalogTracks(2, 3));
    perform(Command::Load{catalogTrack("1"), catalogTracks(8, 2), true});
    // The staged song loaded with a different up next uses the fast path, then queues the new up
    // next in place of the staged one.
    EXPECT_EQ(MusicKitEngine::lastLoadPhases().count("prepared"), 1U);
    EXPECT_EQ(engine->queuedTitles(), (std::vector<QString>{"Song 8", "Song 9"}));
}

TEST_F(MusicKitEngineTest, StagedLoadOnlyStartsPlayback)
{
    const Track current = catalogTrack("1");
    const std::vector<Track> upNext = catalogTracks(2, 60);
    EXPECT_EQ(engine->stagedFirst(), std::nullopt);
    stage(current, upNext);
    // Staging remembers the first track's reference and leaves the player paused rather than
    // playing.
    EXPECT_EQ(engine->stagedFirst(), current.ref());
    EXPECT_EQ(player->state().playbackStatus(), PlayerStatus::paused);

    // Only the first fifty following tracks count.
    std::vector<Track> longer = upNext;
    longer.back() = catalogTrack("999");
    stage(current, longer);
    // The list differs only in its 60th following track, outside the first fifty. So staging again
    // sends no new request, and the service has seen just the first 51.
    EXPECT_EQ(service->requests, (std::vector<std::size_t>{51}));

    perform(Command::Load{current, upNext, true});
    // A staged load records only play and prepared, where prepared is 1; the play value is taken
    // from the result itself because its timing varies.
    EXPECT_EQ(MusicKitEngine::lastLoadPhases(),
              (std::map<std::string, double>{{"play", MusicKitEngine::lastLoadPhases().at("play")}, {"prepared", 1}}));
    EXPECT_EQ(player->state().playbackStatus(), PlayerStatus::playing);
    EXPECT_EQ(engine->stagedFirst(), std::nullopt);
    // 1 current + 60 following = 61 entries once the rest has been added in the background.
    ASSERT_TRUE(spinUntil([&] { return player->queue().entries().size() == 61; }));
}

TEST_F(MusicKitEngineTest, AnyCommandAfterStagingSendsTheLoadTheNormalWay)
{
    const Track current = catalogTrack("1");
    stage(current, catalogTracks(2, 3));
    // Any other command drops the staged state, so the following load records the full set of
    // phases.
    perform(Command::Pause{});
    EXPECT_EQ(engine->stagedFirst(), std::nullopt);
    perform(Command::Load{current, catalogTracks(2, 3), true});
    EXPECT_EQ(keys(MusicKitEngine::lastLoadPhases()),
              (std::vector<std::string>{"play", "prepare", "queue", "resolve"}));
}

TEST_F(MusicKitEngineTest, StagingAnUnresolvableTrackLeavesThePlayerAlone)
{
    service->unresolvable = {"Song 1"};
    stage(catalogTrack("1"), catalogTracks(2, 3));
    EXPECT_EQ(engine->stagedFirst(), std::nullopt);
    // When the staged song cannot be resolved, nothing is staged and nothing is added to the
    // player's queue.
    EXPECT_TRUE(player->queue().entries().empty());
}

TEST(MusicKitEngineSharedPlayerTest, ListsTheSongsOfWholeCollectionsThroughTheService)
{
    auto service = std::make_shared<FakeMusicService>();
    service->collectionTracks = {catalogTrack("1"), catalogTrack("2")};
    // This engine is built without options, and its queue is then read from
    // ApplicationMusicPlayer::shared().
    MusicKitEngine engine(service);
    const Collection album(ItemRef::catalog("78"), ItemKind::album, "Record", "");

    std::vector<std::string> failures;
    engine.onFailure = [&failures](const PlaybackEngine::Failure& failure) { failures.push_back(failure.message); };

    const Outcome loaded = QCoro::waitFor(attempt(engine, Command::LoadCollection{album, false}));
    ASSERT_TRUE(loaded.report) << failureText(loaded);
    std::vector<QString> titles;
    for (const auto& entry : ApplicationMusicPlayer::shared().queue().entries()) {
        titles.push_back(entry.title);
    }
    EXPECT_EQ(titles, (std::vector<QString>{"Song 1", "Song 2"}));
    // These songs have no previews: each was tried in turn, named, and the queue ran out.
    EXPECT_EQ(failures.size(), 2U);
    EXPECT_EQ(loaded.report->status, PlaybackStatus::stopped);
    QCoro::waitFor(attempt(engine, Command::Pause{}));
}

TEST(MusicKitEngineFailureTest, TracksWithoutAudioAreNamedAndARunOfThemPausesPlayback)
{
    ManualPlayer player;
    MusicKitEngine engine(std::make_shared<FakeMusicService>(), player.engineOptions());
    std::vector<PlaybackEngine::Failure> failures;
    engine.onFailure = [&failures](const PlaybackEngine::Failure& failure) { failures.push_back(failure); };

    const EngineReport loaded = testing::perform(engine, Command::Load{catalogTrack("1"), catalogTracks(2, 3), true});

    // Four tracks are loaded, but failures stop at three. The third failure carries stopped and
    // the extra sentence, and the report is left paused on track 3 at 0 seconds.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].message, "Song 1 can't be played here: Apple Music offers no preview for it");
    EXPECT_FALSE(failures[0].stopped);
    EXPECT_EQ(failures[1].message, "Song 2 can't be played here: Apple Music offers no preview for it");
    EXPECT_EQ(failures[2].message, "Song 3 can't be played here: Apple Music offers no preview for it. Playback "
                                   "stopped after 3 songs in a row could not be played");
    EXPECT_TRUE(failures[2].stopped);
    // The command's own report tells where the player stopped, not that it plays.
    EXPECT_EQ(loaded.status, PlaybackStatus::paused);
    EXPECT_EQ(loaded.current, catalogTrack("3"));
    EXPECT_EQ(loaded.elapsed, 0);
}

TEST_F(MusicKitEngineTest, LoadPhasesAreSignpostedInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.json");
    {
        // The signposter and the traced engine live only inside this block, so both are destroyed
        // before the trace file is read.
        Signposter file(path.toStdString());
        MusicKitEngine::Options options;
        options.player = player.get();
        options.signposter = &file;
        MusicKitEngine traced(service, options);
        QCoro::waitFor(attempt(traced, Command::Load{catalogTrack("1"), {}, true}));
    }
    QFile trace(path);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(trace.readAll());
    std::vector<qsizetype> begins;
    // Each phase name must appear in the trace, and the offsets where they first appear must rise
    // in the order resolve, queue, prepare, play.
    for (const char* phase : {"resolve", "queue", "prepare", "play"}) {
        begins.push_back(text.indexOf(QString("\"name\":\"%1\"").arg(phase)));
        EXPECT_GE(begins.back(), 0) << phase;
    }
    EXPECT_TRUE(std::is_sorted(begins.begin(), begins.end()));
}

} // namespace
} // namespace qf
