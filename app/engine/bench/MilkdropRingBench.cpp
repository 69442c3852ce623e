// What the audio thread pays for MilkDrop: one ring push of a 1024-frame stereo buffer.

#include "app/engine/MilkdropRing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qf {
namespace {

void ringPush(benchmark::State& state)
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the template has to sit in a writable
    // string; if no folder can be made, the run is skipped rather than timing nothing.
    std::string folder = (std::filesystem::temp_directory_path() / "qf-ring-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "ring";
    {
        // The inner scope drops the ring before remove_all deletes the folder that holds its file.
        auto ring = MilkdropRing::open(path, true);
        const std::vector<float> left(1024, 0.25F), right(1024, -0.25F);
        for (auto _ : state) {
            ring->push(left.data(), right.data(), 1024);
            // Makes the frames each push writes count as used memory, so the timed push cannot be
            // optimized away.
            benchmark::ClobberMemory();
        }
        // Items are frames, so each push counts as 1024 of them.
        state.SetItemsProcessed(state.iterations() * 1024);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(ringPush);

} // namespace
} // namespace qf
