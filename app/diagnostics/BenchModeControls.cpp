/*
 * Times the now-playing controls. controlsBench starts a queue of streamable songs and opens the
 * now-playing view. It then presses each of six commands, ten rounds over. Each press waits for a
 * painted pass, sends its action and is timed to the end of the next painted pass. The bench keeps
 * every press time for the summary, and the worst send and press time per command.
 */
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchPicks.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/diagnostics/PaintedPass.h"
#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"
#include "core/RandomEngine.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <array>
#include <random>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Fixed, so two runs queue the same songs.
constexpr std::uint64_t playNextSeed = 0xc0de;
// Ten rounds of six commands give 60 presses.
constexpr int rounds = 10;

enum class Command { playPause, shuffle, repeat, seek, playNext, remove };

constexpr std::array<std::pair<Command, std::string_view>, 6> commands{{
    {Command::playPause, "playPause"},
    {Command::shuffle, "shuffle"},
    {Command::repeat, "repeat"},
    {Command::seek, "seek"},
    {Command::playNext, "playNext"},
    {Command::remove, "remove"},
}};

// The action a press sends; nothing when there is no song to queue or no entry to remove, and
// the press then times a pass that changed nothing.
std::optional<Action> pressed(Command command, const AppStore& store, const std::vector<Track>& songs,
                              RandomEngine& random)
{
    switch (command) {
    case Command::playPause:
        return Action::TogglePlayPause{};
    case Command::shuffle:
        return Action::ToggleShuffle{};
    case Command::repeat:
        return Action::CycleRepeat{};
    case Command::seek:
        return Action::Seek{30.0};
    case Command::playNext:
        if (songs.empty()) {
            return std::nullopt;
        }
        // The song is drawn by the seeded engine in press order, so two runs with the same songs
        // queue the same ones.
        return Action::PlayNext{{songs[std::uniform_int_distribution<std::size_t>(0, songs.size() - 1)(random)]}};
    case Command::remove:
        if (store.state().playback.upNext.empty()) {
            return std::nullopt;
        }
        // Removes the first upcoming entry by its id.
        return Action::RemoveFromQueue{store.state().playback.upNext.front().id};
    }
    return std::nullopt;
}

ResultValue::Object worstBy(const std::map<std::string_view, double>& worst)
{
    ResultValue::Object object;
    for (const auto& [name, milliseconds] : worst) {
        object.emplace(std::string(name), milliseconds);
    }
    return object;
}

} // namespace

QCoro::Task<ResultValue::Object> BenchMode::controlsBench(AppStore& store, std::vector<Track> songs, std::string mode)
{
    const std::vector<Track> playable = BenchPicks::streamable(songs, BenchPicks::controlsSongLimit);
    // Without streamable songs, no Play is sent and the presses act on whatever playback state
    // exists.
    if (!playable.empty()) {
        store.send(Action::Play{playable, 0, std::nullopt});
        co_await waitForAudio(store);
    }
    store.send(Action::Navigate{Route::NowPlaying{}});
    co_await QCoro::sleepFor(1s);

    RandomEngine random(playNextSeed);
    std::vector<double> pressTimes;
    std::map<std::string_view, double> worstPress;
    std::map<std::string_view, double> worstSend;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [command, name] : commands) {
            // Waiting for a painted pass first means each press starts after the previous one's
            // painting has finished.
            co_await PaintedPass::end();
            const double start = RunLoopPass::uptime();
            if (std::optional<Action> action = pressed(command, store, playable, random)) {
                store.send(std::move(*action));
            }
            // The send time covers only dispatching the action on this thread, before anything is
            // painted.
            worstSend[name] = std::max(worstSend[name], BenchStatistics::milliseconds(start, RunLoopPass::uptime()));
            const double end = co_await PaintedPass::end();
            // Stored in milliseconds. For example, a start at 12.000 s and an end at 12.018 s give
            // 18 ms.
            pressTimes.push_back((end - start) * 1000);
            worstPress[name] = std::max(worstPress[name], BenchStatistics::milliseconds(start, end));
            // A short gap between presses lets work triggered by one press finish before the next
            // starts.
            co_await QCoro::sleepFor(120ms);
        }
    }
    // Ten playPause presses leave play/pause as it was, so when playback was running this final
    // toggle pauses it.
    store.send(Action::TogglePlayPause{});

    const std::optional<BenchStatistics::Summary> summary = BenchStatistics::summary(pressTimes);
    ResultValue::Object result{
        {"mode", mode},
        {"presses", static_cast<std::int64_t>(pressTimes.size())},
        {"msWorstBy", worstBy(worstPress)},
        {"msSendWorstBy", worstBy(worstSend)},
    };
    // The median, p95 and max fields appear only when BenchStatistics gives a summary.
    if (summary) {
        result.emplace("msMedian", summary->median);
        result.emplace("msP95", summary->p95);
        result.emplace("msMax", summary->max);
    }
    co_return result;
}

} // namespace qf
