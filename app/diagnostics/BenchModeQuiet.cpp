/*
 * Measures CPU use in one steady app state. quietBench checks the mode and the measuring window,
 * resizes the main window and lets enter bring the app into the mode's state. After five seconds
 * of settling it checks that the screen is the expected one. It then reads its own CPU time and
 * the display server's around a sleep of the window. The figure is rejected when the held playback
 * status or the screen changed.
 */
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/diagnostics/CpuTime.h"
#include "app/diagnostics/QuietScreen.h"
#include "app/diagnostics/SelfTest.h"
#include "app/diagnostics/StatusWatch.h"
#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"

#include <qcoro/qcorotimer.h>

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace qf {
namespace {

using namespace std::chrono_literals;

// A fixed window size keeps figures comparable between runs.
constexpr QSize windowSize(1920, 1200);
constexpr auto settling = 5s;
constexpr double defaultSeconds = 10;
// The queue takes at most eight songs.
constexpr std::size_t queueLength = 8;

// The measuring window: "--bench-seconds" when given (CI measures briefly), else ten seconds; none
// for a value that is no number of seconds above 0.
std::optional<std::chrono::milliseconds> measuringWindow()
{
    const std::optional<QString> given =
        SelfTest::argument(QCoreApplication::arguments(), QStringLiteral("--bench-seconds"));
    bool number = true;
    const double seconds = given ? given->toDouble(&number) : defaultSeconds;
    // For example, "2.5" gives 2500 ms, and without the argument 10 s is used. "abc" fails the
    // number check. "0", negative values and NaN fail !(seconds > 0). Values above 3600 exceed the
    // hour cap.
    if (!number || !(seconds > 0) || seconds > 3600) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// Waits until the playback status is `status`, looking every 50 ms for about 10 s.
QCoro::Task<bool> waitForStatus(AppStore& store, PlaybackStatus status)
{
    // Looks before sleeping, so a status already reached returns at once.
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
    // Onboarding is measured as the app stands, with no library wait.
    if (mode == "cpu-onboarding") {
        co_return std::nullopt;
    }
    co_await BenchMode::waitForLibrary(store);
    if (mode == "cpu-home") {
        store.send(Action::Navigate{Route::Home{}});
        co_return std::nullopt;
    }
    const bool wantsLocal = mode == "cpu-spectrum";
    // A queue of several songs keeps playing through the settling and the measurement, where one
    // song (a preview, a short local file) would have ended.
    std::vector<Track> queue;
    // Takes the first eight matching songs in library order: local files for cpu-spectrum,
    // non-local songs for the other playing modes.
    for (const Track& track : store.state().library->songs) {
        if (track.ref().isLocal() == wantsLocal && queue.size() < queueLength) {
            queue.push_back(track);
        }
    }
    if (queue.empty()) {
        co_return wantsLocal ? "no local file in the library" : "no Apple Music song in the library";
    }
    store.send(Action::Play{std::move(queue), 0, std::nullopt});
    const std::optional<double> heard = co_await BenchMode::waitForAudio(store);
    if (!heard) {
        co_return BenchMode::unheard("the song");
    }
    store.send(Action::Navigate{Route::NowPlaying{}});
    // cpu-playing and cpu-spectrum stay playing. Only cpu-paused toggles and waits for the paused
    // status.
    if (mode == "cpu-paused") {
        store.send(Action::TogglePlayPause{});
        const bool paused = co_await waitForStatus(store, PlaybackStatus::paused);
        if (!paused) {
            co_return "playback did not pause";
        }
    }
    co_return std::nullopt;
}

// The status the mode measures the app in, which must hold through the whole measurement.
std::optional<PlaybackStatus> heldStatus(const std::string& mode)
{
    // cpu-onboarding and cpu-home hold no status, so they get no watch.
    if (mode == "cpu-playing" || mode == "cpu-spectrum") {
        return PlaybackStatus::playing;
    }
    if (mode == "cpu-paused") {
        return PlaybackStatus::paused;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<ResultValue::Object> BenchMode::quietBench(AppStore& store, std::vector<Track>, std::string mode)
{
    const std::vector<std::string> known{"cpu-onboarding", "cpu-home", "cpu-paused", "cpu-playing", "cpu-spectrum"};
    // Unknown "cpu-" modes are rejected before anything in the app changes.
    if (std::find(known.begin(), known.end(), mode) == known.end()) {
        co_return ResultValue::Object{{"mode", mode}, {"error", "unknown mode"}};
    }
    const std::optional<std::chrono::milliseconds> measured = measuringWindow();
    if (!measured) {
        co_return ResultValue::Object{{"mode", mode},
                                      {"error", "--bench-seconds needs a number of seconds above 0, at most 3600"}};
    }
    // Resizing before entering the state lets the settling time absorb the new layout.
    if (QWidget* window = SelfTest::mainWindow()) {
        window->resize(windowSize);
    }
    const std::optional<std::string> error = co_await enter(store, mode);
    if (error) {
        co_return ResultValue::Object{{"mode", mode}, {"error", *error}};
    }
    co_await QCoro::sleepFor(settling);
    // A figure of another screen (an error page, Home while the library loads) is no figure of this one.
    if (const std::optional<std::string> astray = QuietScreen::astray(store.state(), SelfTest::mainWindow(), mode)) {
        co_return ResultValue::Object{{"mode", mode}, {"error", *astray + " when the measurement began"}};
    }

    const std::optional<PlaybackStatus> held = heldStatus(mode);
    // The watch starts before the CPU readings, so a status change anywhere in the measured span
    // is caught.
    const std::shared_ptr<StatusWatch> watch = held ? StatusWatch::start(store, *held) : nullptr;
    const std::optional<pid_t> server = CpuTime::displayServer();
    // Without a display server or its reading, the server figure is left out of the result.
    const std::optional<double> serverBefore = server ? CpuTime::processMilliseconds(*server) : std::nullopt;
    const double ownBefore = CpuTime::ownMilliseconds();
    const double start = RunLoopPass::uptime();
    co_await QCoro::sleepFor(*measured);
    // The real elapsed time is the divisor, not the requested window. For example, 1500 ms of CPU
    // over 10.03 s gives about 149.6 ms per second.
    const double seconds = RunLoopPass::uptime() - start;
    const double own = CpuTime::ownMilliseconds() - ownBefore;
    const std::optional<double> serverAfter = server ? CpuTime::processMilliseconds(*server) : std::nullopt;
    // A status the watch reports at its end turns the whole run into an error naming both
    // statuses.
    if (const std::optional<PlaybackStatus> strayed = watch ? watch->end() : std::nullopt) {
        co_return ResultValue::Object{{"mode", mode},
                                      {"error", "the player was " + std::string(rawValue(*strayed)) +
                                                    " during the measurement, not " + std::string(rawValue(*held))}};
    }
    if (const std::optional<std::string> astray = QuietScreen::astray(store.state(), SelfTest::mainWindow(), mode)) {
        co_return ResultValue::Object{{"mode", mode}, {"error", *astray + " when the measurement ended"}};
    }

    // If no main window is left, width and height are reported as 0.
    const QWidget* window = SelfTest::mainWindow();
    ResultValue::Object result{
        {"mode", mode},
        {"seconds", BenchStatistics::rounded(seconds)},
        {"cpuMsPerSecond", BenchStatistics::rounded(own / seconds)},
        {"width", static_cast<std::int64_t>(window ? window->width() : 0)},
        {"height", static_cast<std::int64_t>(window ? window->height() : 0)},
    };
    // The server rate is added only when both readings exist.
    if (serverBefore && serverAfter) {
        result.emplace("displayServerMsPerSecond", BenchStatistics::rounded((*serverAfter - *serverBefore) / seconds));
    }
    co_return result;
}

} // namespace qf
