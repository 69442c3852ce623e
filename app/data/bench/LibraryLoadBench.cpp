// A full library load of 20,000 songs from the fixture account on loopback, with 2,000 local
// files that match library songs: the whole load as the caller sees it, with every answer at once
// and 150 ms late as on a real connection, the longest stretch the calling (main) thread went
// without running its event loop meanwhile, and the matching alone.

#include "app/data/MusicService.h"
#include "platform/musickit/MusicTokens.h"
#include "tests/support/Await.h"
#include "tools/fixture-api/ApiServer.h"
#include "tools/fixture-api/account/DemoAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <thread>

namespace qf {
namespace {

constexpr std::size_t librarySongs = 20000;
constexpr std::size_t localFileCount = 2000;

// What the local library scan gives for files tagged like every tenth library song: the items
// point at empty files, since the load only checks that a file is there.
std::vector<MediaLibrary::Item> matchingLocalItems(const fixture::DemoAccount& account, const QDir& folder)
{
    std::vector<MediaLibrary::Item> items;
    const std::size_t step = account.librarySongs.size() / localFileCount;
    for (std::size_t index = 0; items.size() < localFileCount; index += step) {
        const fixture::DemoAccount::Song& song = account.songs[account.librarySongs[index].song];
        const QString path = folder.filePath(QStringLiteral("%1.mp3").arg(index));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("Could not write " + path.toStdString());
        }
        MediaLibrary::Item item;
        item.mediaKind = MediaLibrary::MediaKind::song;
        item.locationType = MediaLibrary::LocationType::file;
        item.location = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
        item.title = song.name;
        item.artistName = account.artists[song.artist].name;
        item.albumTitle = account.albums[song.album].name;
        item.totalTime = song.durationMillis;
        item.trackNumber = song.trackNumber;
        items.push_back(std::move(item));
    }
    return items;
}

struct Fixture {
    explicit Fixture(std::chrono::milliseconds latency)
    {
        std::signal(SIGPIPE, SIG_IGN);
        fixture::FixtureOptions options;
        options.port = 0;
        options.songs = librarySongs;
        options.latency = latency;
        server = std::make_unique<fixture::ApiServer>(options);
        serving = std::thread([this] { server->run(); });
        qputenv("QUILLFERN_DEVELOPER_TOKEN", QByteArray::fromStdString(options.developerToken));
        qputenv("QUILLFERN_MUSIC_USER_TOKEN", QByteArray::fromStdString(options.userToken));
        MusicTokens::reload();
        baseURL = QUrl(QString::fromStdString(server->origin()));
        localItems =
            matchingLocalItems(fixture::DemoAccount::generate(options.seed, options.songs), QDir(folder.path()));
    }

    ~Fixture()
    {
        server->stop();
        serving.join();
    }

    MusicService::LocalItems localLibrary() const
    {
        return [items = localItems] { return items; };
    }

    std::unique_ptr<fixture::ApiServer> server;
    std::thread serving;
    QUrl baseURL;
    QTemporaryDir folder;
    std::vector<MediaLibrary::Item> localItems;
};

Library load(MusicService& service)
{
    QCoro::Task<Library> task = service.loadLibrary();
    return test::await(std::move(task));
}

// One server for each latency, made on first use.
Fixture& fixtureOnce(std::chrono::milliseconds latency = {})
{
    static std::map<std::chrono::milliseconds, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& fixture = fixtures[latency];
    if (!fixture) {
        fixture = std::make_unique<Fixture>(latency);
    }
    return *fixture;
}

// Watches the calling thread's event loop with a 1 ms timer: the longest gap between two turns,
// and how many gaps went over one 60 Hz frame.
class Heartbeat {
public:
    static constexpr qint64 frameMs = 16;

    Heartbeat()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { note(clock.restart()); });
        clock.start();
        timer.start();
    }

    // Stops watching; the stretch since the last turn counts too.
    void stop()
    {
        timer.stop();
        note(clock.elapsed());
    }

    qint64 longestGap() const { return longest; }
    int gapsOverAFrame() const { return overFrame; }

private:
    void note(qint64 gap)
    {
        longest = std::max(longest, gap);
        overFrame += gap > frameMs ? 1 : 0;
    }

    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
    int overFrame = 0;
};

void BM_LoadLibrary(benchmark::State& state)
{
    Fixture& fixture = fixtureOnce(std::chrono::milliseconds(state.range(0)));
    qint64 longestGap = 0;
    int gapsOverAFrame = 0;
    std::size_t matched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh service each time, as at launch: no connection or storefront from before.
        auto service = std::make_unique<MusicService>(fixture.baseURL, fixture.localLibrary());
        state.ResumeTiming();
        Heartbeat heartbeat;
        const Library library = load(*service);
        heartbeat.stop();
        longestGap = std::max(longestGap, heartbeat.longestGap());
        gapsOverAFrame += heartbeat.gapsOverAFrame();
        state.PauseTiming();
        matched = static_cast<std::size_t>(std::count_if(library.songs.begin(), library.songs.end(),
                                                         [](const Track& song) { return song.ref().isLocal(); }));
        if (library.songs.size() != librarySongs) {
            state.SkipWithError("the load did not return every library song");
        }
        service.reset();
        state.ResumeTiming();
    }
    state.counters["songs"] = static_cast<double>(librarySongs);
    state.counters["matched"] = static_cast<double>(matched);
    state.counters["main_longest_gap_ms"] = static_cast<double>(longestGap);
    state.counters["main_gaps_over_16ms"] = static_cast<double>(gapsOverAFrame);
}
BENCHMARK(BM_LoadLibrary)
    ->ArgName("latency_ms")
    ->Arg(0)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// The same watch over an idle main thread for as long as a load takes: on a busy machine the
// scheduler alone leaves gaps, and this shows how large.
void BM_MainThreadIdle(benchmark::State& state)
{
    fixtureOnce();
    qint64 longestGap = 0;
    int gapsOverAFrame = 0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        QEventLoop idle;
        QTimer::singleShot(1500, &idle, &QEventLoop::quit);
        idle.exec();
        heartbeat.stop();
        longestGap = std::max(longestGap, heartbeat.longestGap());
        gapsOverAFrame += heartbeat.gapsOverAFrame();
    }
    state.counters["main_longest_gap_ms"] = static_cast<double>(longestGap);
    state.counters["main_gaps_over_16ms"] = static_cast<double>(gapsOverAFrame);
}
BENCHMARK(BM_MainThreadIdle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The matching step of the load alone: 20,000 library songs against 2,000 local files.
void BM_PreferLocalFiles(benchmark::State& state)
{
    Fixture& fixture = fixtureOnce();
    static const std::vector<Track> songs = [&] {
        MusicService service(fixture.baseURL, {});
        return load(service).songs;
    }();
    const std::vector<Track> local = MusicService::localFiles(fixture.localItems);
    for (auto _ : state) {
        // The load hands its songs over and keeps the result, so neither copy nor release counts.
        state.PauseTiming();
        std::vector<Track> library = songs;
        state.ResumeTiming();
        std::vector<Track> matched = MusicService::preferLocalFiles(std::move(library), local);
        benchmark::DoNotOptimize(matched.data());
        state.PauseTiming();
        matched.clear();
        state.ResumeTiming();
    }
    state.counters["local_files"] = static_cast<double>(local.size());
}
BENCHMARK(BM_PreferLocalFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Turning the scanned items into tracks, which checks that each file is there.
void BM_LocalFiles(benchmark::State& state)
{
    Fixture& fixture = fixtureOnce();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MusicService::localFiles(fixture.localItems));
    }
}
BENCHMARK(BM_LocalFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace qf
