#pragma once

#include "app/diagnostics/ResultValue.h"
#include "core/EngineReport.h"
#include "core/Track.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qf {

class AppStore;

// The benchmark mode, "--bench <mode>": after the first frame one main-thread task measures one
// thing in the live application and prints one "BENCH " line of compact JSON that always holds
// "mode". The application keeps running afterwards. Also the waits the self-tests share.
struct BenchMode {
    // Starts the run when the process's "--bench" has a value; returns at once.
    static void runIfAsked(AppStore& store);
    // Dispatches the mode and returns its result.
    static QCoro::Task<ResultValue::Object> run(AppStore& store, std::string mode);

    // Until the music service has counted library songs (at most 1200 looks, 50 ms apart), then
    // 2 s more. Never fails.
    static QCoro::Task<> waitForLibrary(AppStore& store);
    // Whether the music player holds a staged queue, looking every 50 ms for about 10 s.
    static QCoro::Task<bool> waitForStage(AppStore& store);
    // The uptime at which a track's audio was first seen reaching the output under 0.5 s in,
    // looking every 5 ms; nothing after 20 s, or when it reached no sound device (the program
    // plays silently).
    static QCoro::Task<std::optional<double>> waitForAudio(AppStore& store);
    // Whether sound was heard while the engine's report met `heard`: the engine plays, frames of
    // its current track reached the output, and `heard` holds, looking every 5 ms; false after
    // 20 s, once the views show playback paused or stopped, or when the sound reached no device.
    static QCoro::Task<bool> waitForSound(AppStore& store, std::function<bool(const EngineReport&)> heard);
    // Why the sound of `what` (say "the clicked song") was not heard, for an error result.
    static std::string unheard(const std::string& what);

    // The benchmarks, each given the library's songs after the library wait (none for search) and
    // the mode; each returns its result.
    static QCoro::Task<ResultValue::Object> playStartBench(AppStore& store, std::vector<Track> songs, std::string mode);
    static QCoro::Task<ResultValue::Object> clickBench(AppStore& store, std::vector<Track> songs, std::string mode);
    static QCoro::Task<ResultValue::Object> controlsBench(AppStore& store, std::vector<Track> songs, std::string mode);
    static QCoro::Task<ResultValue::Object> searchBench(AppStore& store, std::vector<Track> songs, std::string mode);
    // The app's CPU per second (and the display server's) over ten seconds, or "--bench-seconds",
    // at 1920 × 1200 in one state: cpu-onboarding, cpu-home, cpu-paused, cpu-playing (a queue of
    // Apple Music songs) or cpu-spectrum (a queue of local files); an error when playing or paused
    // did not hold through the whole measurement.
    static QCoro::Task<ResultValue::Object> quietBench(AppStore& store, std::vector<Track> songs, std::string mode);

private:
    struct Benchmark;
    // The known modes, in the order a mode is matched against them.
    static std::vector<Benchmark> benchmarks();
};

} // namespace qf
