#include "app/store/tests/StoreFakes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

Library largeLibrary()
{
    Library library;
    for (int i = 0; i < 50000; ++i) {
        library.songs.push_back(test::song(std::to_string(i)));
    }
    return library;
}

// One send that changes nothing that has effects, on a state holding a 50,000-song library.
void SendWithoutEffects(benchmark::State& state)
{
    test::StoreRig rig;
    rig.store->send(Action::LibraryLoaded{largeLibrary()});
    bool back = false;
    for (auto _ : state) {
        rig.store->send(back ? Action(Action::Navigate{Route::Home{}}) : Action(Action::Navigate{Route::Search{}}));
        back = !back;
    }
}
BENCHMARK(SendWithoutEffects)->Unit(benchmark::kMicrosecond);

// From send(play) to the engine's perform call, through the command chain and the end of the pass.
void SendPlayToPerform(benchmark::State& state)
{
    test::StoreRig rig;
    rig.store->startAfterRestore();
    const std::vector<Track> tracks = {test::song("a"), test::song("b")};
    for (auto _ : state) {
        const std::size_t before = rig.engine->performed.size();
        const auto sent = std::chrono::steady_clock::now();
        rig.store->send(Action::Play{tracks, 0, std::nullopt});
        test::waitUntil([&] { return rig.engine->performed.size() > before; }, 5000);
        state.SetIterationTime(std::chrono::duration<double>(rig.engine->lastPerformStart - sent).count());
        test::waitUntil([&] { return rig.store->lastCompletedGeneration() == rig.store->state().playback.generation; });
    }
}
BENCHMARK(SendPlayToPerform)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

} // namespace
} // namespace qf
