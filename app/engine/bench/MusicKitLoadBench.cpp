// Time from a load of a library track to the player playing, cold and after staging, with the
// music service resolving against the fixture account on loopback.

#include "app/data/MusicService.h"
#include "app/engine/MusicKitEngine.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/musickit/MusicTokens.h"
#include "tools/fixture-api/ApiServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace qf {
namespace {

// Serves a fixture API on loopback from a background thread, puts its tokens in the environment
// and builds a service, a player with a hand-driven audio output, and an engine over them; the
// whole library is fetched once here, so the timed loads only resolve and play.
struct Fixture {
    Fixture()
    {
        // Ignoring SIGPIPE keeps a write to a loopback socket the other side has closed from
        // killing the process.
        std::signal(SIGPIPE, SIG_IGN);
        fixture::FixtureOptions options;
        // Port 0 lets the system pick any free port, which is why the service is pointed at
        // server->origin() and not at a fixed port.
        options.port = 0;
        // If the library returns all 6000 songs, the cold runs step 53 at a time from 53 to 2650
        // and the staged runs from 3053 to 5650, so their 51-song stretches never overlap.
        options.songs = 6000;
        server = std::make_unique<fixture::ApiServer>(options);
        serving = std::thread([this] { server->run(); });
        qputenv("QUILLFERN_DEVELOPER_TOKEN", QByteArray::fromStdString(options.developerToken));
        qputenv("QUILLFERN_MUSIC_USER_TOKEN", QByteArray::fromStdString(options.userToken));
        // Runs after both qputenv calls, so the reload sees the fixture's tokens.
        MusicTokens::reload();
        service =
            std::make_shared<MusicService>(QUrl(QString::fromStdString(server->origin())), MusicService::LocalItems{});
        ApplicationMusicPlayer::Options playerOptions;
        playerOptions.audioOutput = std::make_shared<ManualAudioOutput>();
        player = std::make_unique<ApplicationMusicPlayer>(playerOptions);
        MusicKitEngine::Options engineOptions;
        engineOptions.player = player.get();
        engine = std::make_shared<MusicKitEngine>(service, engineOptions);
        songs = QCoro::waitFor(service->loadLibrary()).songs;
    }

    // The engine goes first because it holds a raw pointer to the player; the server thread is
    // joined only after stop() ends its run loop.
    ~Fixture()
    {
        engine.reset();
        player.reset();
        service.reset();
        server->stop();
        serving.join();
    }

    // The library songs from `first` on: the current one and the fifty after it.
    std::pair<Track, std::vector<Track>> queue(std::size_t first) const
    {
        // With 6000 songs the modulus is 5949, so first = 2650 gives song 2650 as current and
        // songs 2651 to 2700 as up next; the modulus keeps start + 51 inside the list.
        const std::size_t start = first % (songs.size() - 51);
        return {songs[start], std::vector<Track>(songs.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                                                 songs.begin() + static_cast<std::ptrdiff_t>(start) + 51)};
    }

    void loadUntilPlaying(const Track& current, const std::vector<Track>& upNext)
    {
        QCoro::waitFor(engine->perform(EngineCommand::Load{current, upNext, true}));
        // Finishing the load command does not mean the player has started, so events are pumped
        // until it reports playing.
        while (player->state().playbackStatus() != MusicPlayerState::PlaybackStatus::playing) {
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<fixture::ApiServer> server;
    std::thread serving;
    std::shared_ptr<MusicService> service;
    std::unique_ptr<ApplicationMusicPlayer> player;
    std::shared_ptr<MusicKitEngine> engine;
    std::vector<Track> songs;
};

Fixture& fixtureOnce()
{
    // argc and argv are static because QCoreApplication needs them to stay valid for its whole
    // life; being built first, the application also outlives the fixture.
    static int argc = 1;
    static char name[] = "MusicKitLoadBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Fixture fixture;
    return fixture;
}

void reportPhases(benchmark::State& state)
{
    // Read after the loop, so the counters show only the phases of the last load, each under its
    // phase name with _ms added.
    for (const auto& [phase, milliseconds] : MusicKitEngine::lastLoadPhases()) {
        state.counters[phase + "_ms"] = milliseconds;
    }
}

void BM_LoadLibraryTrackCold(benchmark::State& state)
{
    Fixture& fixture = fixtureOnce();
    std::size_t next = 0;
    for (auto _ : state) {
        // A stretch of the library not met before each time, so nothing comes from a cache.
        const auto [current, upNext] = fixture.queue(next += 53);
        fixture.loadUntilPlaying(current, upNext);
        // Pausing the player is left out of the timing, so each iteration measures only
        // load-to-playing.
        state.PauseTiming();
        fixture.player->pause();
        state.ResumeTiming();
    }
    reportPhases(state);
}
// Real time is used because the wait happens in the event loop and on the server thread, not in
// this thread's processor time.
BENCHMARK(BM_LoadLibraryTrackCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_LoadLibraryTrackStaged(benchmark::State& state)
{
    Fixture& fixture = fixtureOnce();
    std::size_t next = 3000;
    for (auto _ : state) {
        state.PauseTiming();
        const auto [current, upNext] = fixture.queue(next += 53);
        // Staging runs untimed before the load, so the timed part shows what staging saves.
        QCoro::waitFor(fixture.engine->stage(current, upNext));
        state.ResumeTiming();
        fixture.loadUntilPlaying(current, upNext);
        state.PauseTiming();
        fixture.player->pause();
        state.ResumeTiming();
    }
    reportPhases(state);
}
BENCHMARK(BM_LoadLibraryTrackStaged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace
} // namespace qf
