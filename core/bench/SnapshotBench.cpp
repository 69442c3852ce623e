// Writing and reading the snapshot of a 50,000-song library with Home and a 200-track queue. Each
// benchmark runs its operation once before timing, so first-touch page faults are not counted.
#include "core/AppState.h"
#include "core/BinaryPlist.h"
#include "core/SnapshotStore.h"
#include "core/tests/SnapshotSamples.h"
#include "core/tests/TempDir.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace qf;

namespace {

AppState largeState()
{
    AppState state;
    Library library;
    for (int i = 0; i < 50000; ++i) {
        library.songs.push_back(test::sampleTrack(i));
    }
    library.albums = test::sampleCollections(4000, ItemKind::album);
    library.artists = test::sampleCollections(1500, ItemKind::artist);
    library.playlists = test::sampleCollections(120, ItemKind::playlist);
    state.library = std::move(library);
    state.home.recentlyPlayed = test::sampleCollections(24, ItemKind::album);
    state.home.recommendations = test::sampleCollections(40, ItemKind::playlist);
    state.playback.current = test::sampleTrack(7);
    state.playback.context = test::sampleCollection(3, ItemKind::playlist);
    std::mt19937 random(1);
    for (int i = 0; i < 200; ++i) {
        state.playback.upNext.push_back({Uuid::random(random), test::sampleTrack(60000 + i), false});
    }
    state.playback.position = Position{30, 1000, 1};
    return state;
}

const AppState& state()
{
    static const AppState built = largeState();
    return built;
}

const Snapshot& snapshot()
{
    static const Snapshot built = Snapshot::make("am-us-0123456789ab", 1000, state(), 1010);
    return built;
}

void BM_SnapshotMake(benchmark::State& run)
{
    const AppState& source = state();
    Snapshot::make("am-us-0123456789ab", 1000, source, 1010);
    for (auto _ : run) {
        benchmark::DoNotOptimize(Snapshot::make("am-us-0123456789ab", 1000, source, 1010));
    }
}
BENCHMARK(BM_SnapshotMake)->Unit(benchmark::kMillisecond);

// Encoding alone, without the file system.
void BM_SnapshotEncode(benchmark::State& run)
{
    const Snapshot& source = snapshot();
    std::size_t size = SnapshotStore::encode(source).size();
    for (auto _ : run) {
        size = SnapshotStore::encode(source).size();
    }
    run.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SnapshotEncode)->Unit(benchmark::kMillisecond);

void BM_SnapshotDecode(benchmark::State& run)
{
    const std::vector<std::uint8_t> bytes = BinaryPlist::write(snapshot().encode());
    Snapshot::decode(BinaryPlist::Document(bytes).root());
    for (auto _ : run) {
        const BinaryPlist::Document document(bytes);
        benchmark::DoNotOptimize(Snapshot::decode(document.root()));
    }
}
BENCHMARK(BM_SnapshotDecode)->Unit(benchmark::kMillisecond);

// The two halves of encoding: the record tree alone, and the binary format alone.
void BM_SnapshotToTree(benchmark::State& run)
{
    const Snapshot& source = snapshot();
    for (auto _ : run) {
        benchmark::DoNotOptimize(source.encode());
    }
}
BENCHMARK(BM_SnapshotToTree)->Unit(benchmark::kMillisecond);

void BM_TreeToBytes(benchmark::State& run)
{
    const KeyedValue tree = snapshot().encode();
    for (auto _ : run) {
        benchmark::DoNotOptimize(BinaryPlist::write(tree));
    }
}
BENCHMARK(BM_TreeToBytes)->Unit(benchmark::kMillisecond);

// The whole write: encoding, the folder check and the atomic replacement with its flush to disk.
void BM_SnapshotWrite(benchmark::State& run)
{
    test::TempDir dir;
    const auto file = dir.path() / "com.tolvane.quillfern" / "snapshot-am-us-0123456789ab.plist";
    const Snapshot& source = snapshot();
    SnapshotStore::write(source, file);
    for (auto _ : run) {
        SnapshotStore::write(source, file);
    }
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMillisecond);

void BM_SnapshotRead(benchmark::State& run)
{
    test::TempDir dir;
    const auto file = dir.path() / "snapshot-am-us-0123456789ab.plist";
    SnapshotStore::write(snapshot(), file);
    SnapshotStore::read(file, "am-us-0123456789ab", 1010);
    for (auto _ : run) {
        if (!SnapshotStore::read(file, "am-us-0123456789ab", 1010)) {
            run.SkipWithError("the snapshot did not read back");
        }
    }
}
BENCHMARK(BM_SnapshotRead)->Unit(benchmark::kMillisecond);

} // namespace
