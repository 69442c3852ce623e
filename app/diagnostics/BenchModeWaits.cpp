/*
 * Bounded polling waits that the benchmarks run before they measure: an indexed library, a staged
 * first track, and the first audio heard. Each wait reads shared store or engine state on a fixed
 * period and gives up after a set time. The audio waits also treat a silent output device as no
 * sound, and unheard() words the failure to match.
 */
#include "app/diagnostics/BenchMode.h"

#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"
#include "platform/audio/OutputDevices.h"

#include <qcoro/qcorotimer.h>

namespace qf {

using namespace std::chrono_literals;

QCoro::Task<> BenchMode::waitForLibrary(AppStore& store)
{
    // Up to 1200 looks 50 ms apart, about 60 s, for the first indexed song. The 2 s that follow
    // are always spent, even when indexing never began, and callers check the library themselves.
    for (int look = 0; look < 1200 && store.service().indexedSongCount() == 0; ++look) {
        co_await QCoro::sleepFor(50ms);
    }
    co_await QCoro::sleepFor(2s);
}

QCoro::Task<bool> BenchMode::waitForStage(AppStore& store)
{
    // 200 looks 50 ms apart give the engine about 10 s to stage its first track.
    for (int look = 0; look < 200; ++look) {
        if (store.engine().stagedFirst()) {
            co_return true;
        }
        co_await QCoro::sleepFor(50ms);
    }
    co_return false;
}

QCoro::Task<std::optional<double>> BenchMode::waitForAudio(AppStore& store)
{
    const double start = RunLoopPass::uptime();
    bool meantToPlay = false;
    // Bounded by 20 s of uptime rather than a count of looks.
    while (start + 20 > RunLoopPass::uptime()) {
        // Sound, not the engine's word: frames of the current track reached the output, and
        // they are the first ones of it.
        const EngineReport report = store.engine().report();
        if (report.status == PlaybackStatus::playing && store.engine().isAudible() && report.elapsed < 0.5) {
            // Frames reaching a silent device are heard by no one, so this is reported the same as
            // no sound.
            if (OutputDevices::playsSilently()) {
                co_return std::nullopt;
            }
            co_return RunLoopPass::uptime();
        }
        // Playback that was to start stopped instead (its tracks could not be heard): no sound
        // is coming.
        const bool playing = store.state().playback.isPlaying();
        // meantToPlay latches once the store shows playing, so a later drop to not playing means
        // playback gave up.
        if (meantToPlay && !playing) {
            co_return std::nullopt;
        }
        meantToPlay = meantToPlay || playing;
        co_await QCoro::sleepFor(5ms);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> BenchMode::waitForSound(AppStore& store, std::function<bool(const EngineReport&)> heard)
{
    const double start = RunLoopPass::uptime();
    while (start + 20 > RunLoopPass::uptime()) {
        const EngineReport report = store.engine().report();
        // The caller's predicate decides which report counts as the awaited sound, for example a
        // particular track.
        if (report.status == PlaybackStatus::playing && store.engine().isAudible() && heard(report)) {
            co_return !OutputDevices::playsSilently();
        }
        const PlaybackStatus shown = store.state().playback.status;
        // Shown paused or stopped means no sound is coming, so the wait ends at once rather than
        // running out its 20 s.
        if (shown == PlaybackStatus::paused || shown == PlaybackStatus::stopped) {
            co_return false;
        }
        co_await QCoro::sleepFor(5ms);
    }
    co_return false;
}

std::string BenchMode::unheard(const std::string& what)
{
    if (OutputDevices::playsSilently()) {
        return "no sound output was found: " + what + " played silently";
    }
    return "no audio of " + what + " reached the output";
}

} // namespace qf
