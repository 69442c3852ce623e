#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/diagnostics/CpuTime.h"
#include "app/diagnostics/SelfTest.h"
#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"

#include <qcoro/qcorotimer.h>

#include <QWidget>

#include <algorithm>

namespace qf {
namespace {

using namespace std::chrono_literals;

constexpr QSize windowSize(1920, 1200);
constexpr auto settling = 5s;
constexpr auto measured = 10s;

// Waits until the playback status is `status`, looking every 50 ms for about 10 s.
QCoro::Task<bool> waitForStatus(AppStore& store, PlaybackStatus status)
{
    for (int look = 0; look < 200; ++look) {
        if (store.state().playback.status == status) {
            co_return true;
        }
        co_await QCoro::sleepFor(50ms);
    }
    co_return false;
}

// Brings the app into the state the mode names; an error when it cannot.
QCoro::Task<std::optional<std::string>> enter(AppStore& store, const std::string& mode)
{
    if (mode == "cpu-onboarding") {
        co_return std::nullopt;
    }
    co_await BenchMode::waitForLibrary(store);
    if (mode == "cpu-home") {
        store.send(Action::Navigate{Route::Home{}});
        co_return std::nullopt;
    }
    const bool wantsLocal = mode == "cpu-spectrum";
    const std::vector<Track> songs = store.state().library->songs;
    const auto song = std::find_if(songs.begin(), songs.end(),
                                   [&](const Track& track) { return track.ref().isLocal() == wantsLocal; });
    if (song == songs.end()) {
        co_return wantsLocal ? "no local file in the library" : "no Apple Music song in the library";
    }
    store.send(Action::Play{{*song}, 0, std::nullopt});
    if (!co_await BenchMode::waitForAudio(store)) {
        co_return "the song did not reach the output";
    }
    store.send(Action::Navigate{Route::NowPlaying{}});
    if (mode == "cpu-paused") {
        store.send(Action::TogglePlayPause{});
        if (!co_await waitForStatus(store, PlaybackStatus::paused)) {
            co_return "playback did not pause";
        }
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<ResultValue::Object> BenchMode::quietBench(AppStore& store, std::vector<Track>, std::string mode)
{
    const std::vector<std::string> known{"cpu-onboarding", "cpu-home", "cpu-paused", "cpu-playing", "cpu-spectrum"};
    if (std::find(known.begin(), known.end(), mode) == known.end()) {
        co_return ResultValue::Object{{"mode", mode}, {"error", "unknown mode"}};
    }
    if (QWidget* window = SelfTest::mainWindow()) {
        window->resize(windowSize);
    }
    if (const std::optional<std::string> error = co_await enter(store, mode)) {
        co_return ResultValue::Object{{"mode", mode}, {"error", *error}};
    }
    co_await QCoro::sleepFor(settling);

    const std::optional<pid_t> server = CpuTime::displayServer();
    const std::optional<double> serverBefore = server ? CpuTime::processMilliseconds(*server) : std::nullopt;
    const double ownBefore = CpuTime::ownMilliseconds();
    const double start = RunLoopPass::uptime();
    co_await QCoro::sleepFor(measured);
    const double seconds = RunLoopPass::uptime() - start;
    const double own = CpuTime::ownMilliseconds() - ownBefore;
    const std::optional<double> serverAfter = server ? CpuTime::processMilliseconds(*server) : std::nullopt;

    const QWidget* window = SelfTest::mainWindow();
    ResultValue::Object result{
        {"mode", mode},
        {"seconds", BenchStatistics::rounded(seconds)},
        {"cpuMsPerSecond", BenchStatistics::rounded(own / seconds)},
        {"width", static_cast<std::int64_t>(window ? window->width() : 0)},
        {"height", static_cast<std::int64_t>(window ? window->height() : 0)},
    };
    if (serverBefore && serverAfter) {
        result.emplace("displayServerMsPerSecond", BenchStatistics::rounded((*serverAfter - *serverBefore) / seconds));
    }
    co_return result;
}

} // namespace qf
