// One reduce of the common playback actions on a state that holds a 50,000-song library.
#include "core/Reducer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace qf;

namespace {

constexpr std::size_t librarySize = 50000;
constexpr std::size_t listSize = 10000;
constexpr double now = 800000000;

Track song(std::size_t i)
{
    // Texts long enough to live on the heap, as real titles and artists often do.
    return Track(ItemRef::library("i.library-song-" + std::to_string(i)),
                 "A song title of some length " + std::to_string(i),
                 "An artist with a longer name " + std::to_string(i % 2000), "Album number " + std::to_string(i / 12),
                 240.0, std::nullopt, std::int64_t(i % 12 + 1), 700000000.0 + double(i));
}

AppState libraryState()
{
    AppState state;
    Library library;
    library.songs.reserve(librarySize);
    for (std::size_t i = 0; i < librarySize; ++i) {
        library.songs.push_back(song(i));
    }
    state.library = std::move(library);
    state.libraryLoaded = true;
    return state;
}

const AppState& sharedLibraryState()
{
    static const AppState state = libraryState();
    return state;
}

const std::vector<Track>& tenThousand()
{
    static const std::vector<Track> tracks(sharedLibraryState().library->songs.begin(),
                                           sharedLibraryState().library->songs.begin() + listSize);
    return tracks;
}

// Reports whether the action left the library in the holder it started with.
void countLibraryCopies(benchmark::State& bench, const AppState& before, const AppState& after)
{
    bench.counters["libraryCopied"] = &*before.library == &*after.library ? 0 : 1;
}

void playFromList(benchmark::State& bench)
{
    AppState state = sharedLibraryState();
    RandomEngine random(1);
    for (auto _ : bench) {
        // The list is the sender's; the store hands the action over by moving it.
        bench.PauseTiming();
        Action play = Action::Play{tenThousand(), 5000, std::nullopt};
        bench.ResumeTiming();
        benchmark::DoNotOptimize(Reducer::reduce(state, std::move(play), now, random));
    }
    countLibraryCopies(bench, sharedLibraryState(), state);
}
BENCHMARK(playFromList)->Unit(benchmark::kMicrosecond);

// Moves through a 10,000-track queue with the action made for each step, starting the queue
// again (untimed) whenever it runs out.
template <typename MakeStep> void stepThroughQueue(benchmark::State& bench, MakeStep makeStep)
{
    AppState state = sharedLibraryState();
    RandomEngine random(1);
    const Action play = Action::Play{tenThousand(), 0, std::nullopt};
    Reducer::reduce(state, play, now, random);
    for (auto _ : bench) {
        if (state.playback.upNext.empty()) {
            bench.PauseTiming();
            Reducer::reduce(state, play, now, random);
            bench.ResumeTiming();
        }
        benchmark::DoNotOptimize(Reducer::reduce(state, makeStep(state), now, random));
    }
    countLibraryCopies(bench, sharedLibraryState(), state);
}

void next(benchmark::State& bench)
{
    stepThroughQueue(bench, [](const AppState&) { return Action::Next{}; });
}
BENCHMARK(next)->Unit(benchmark::kMicrosecond);

// The engine confirms the track the state already plays: the most frequent report.
void reportOfCurrentTrack(benchmark::State& bench)
{
    AppState state = sharedLibraryState();
    RandomEngine random(1);
    Reducer::reduce(state, Action::Play{tenThousand(), 5000, std::nullopt}, now, random);
    const Action report =
        Action::EngineReport{{PlaybackStatus::playing, state.playback.current, 12.5, std::nullopt, now}, 1};
    for (auto _ : bench) {
        benchmark::DoNotOptimize(Reducer::reduce(state, report, now, random));
    }
    countLibraryCopies(bench, sharedLibraryState(), state);
}
BENCHMARK(reportOfCurrentTrack)->Unit(benchmark::kMicrosecond);

// The engine moved on by itself to the next queued track.
void reportOfNextTrack(benchmark::State& bench)
{
    stepThroughQueue(bench, [](const AppState& state) -> Action {
        const Track& following = state.playback.upNext.front().track;
        return Action::EngineReport{{PlaybackStatus::playing, following, 0, std::nullopt, now},
                                    state.playback.generation};
    });
}
BENCHMARK(reportOfNextTrack)->Unit(benchmark::kMicrosecond);

// What the store pays to keep the previous state for comparison.
void copyState(benchmark::State& bench)
{
    AppState state = sharedLibraryState();
    RandomEngine random(1);
    Reducer::reduce(state, Action::Play{tenThousand(), 5000, std::nullopt}, now, random);
    for (auto _ : bench) {
        AppState copy = state;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copyState)->Unit(benchmark::kMicrosecond);

} // namespace
namespace {

// For reference: the floor that copying the played list's tracks sets.
void copyTenThousandTracks(benchmark::State& bench)
{
    for (auto _ : bench) {
        std::vector<Track> copy = tenThousand();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copyTenThousandTracks)->Unit(benchmark::kMicrosecond);
} // namespace
