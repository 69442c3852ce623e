// Writing and reading the snapshot of a 50,000-song library with Home and a 200-track queue. Each
// benchmark runs its operation once before timing, so first-touch page faults are not counted,
// except the first read in a fresh process, which measures just those.
#include "core/AppState.h"
#include "core/BinaryPlist.h"
#include "core/SnapshotStore.h"
#include "core/tests/SnapshotSamples.h"
#include "core/tests/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace qf;

extern char** environ;

namespace {

constexpr const char* account = "am-us-0123456789ab";
// Names the file a process started by BM_SnapshotReadLongListsFirstInProcess reads.
constexpr const char* firstReadVariable = "QF_SNAPSHOT_FIRST_READ";

// A process started to read a snapshot once does so before main, while its heap has never held a
// library, prints the milliseconds it took (-1 when the file did not read) and ends.
[[maybe_unused]] const bool firstReadProcess = [] {
    const char* file = std::getenv(firstReadVariable);
    if (file == nullptr) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    std::optional<SnapshotStore::StagedRead> read = SnapshotStore::StagedRead::open(file, account, 1010);
    const bool whole = read && read->readLongLists();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%f\n", whole ? took.count() : -1.0);
    std::fflush(stdout);
    std::_Exit(0);
}();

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
    static const Snapshot built = Snapshot::make(account, 1000, state(), 1010);
    return built;
}

void BM_SnapshotMake(benchmark::State& run)
{
    const AppState& source = state();
    Snapshot::make(account, 1000, source, 1010);
    for (auto _ : run) {
        benchmark::DoNotOptimize(Snapshot::make(account, 1000, source, 1010));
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
    SnapshotStore::read(file, account, 1010);
    for (auto _ : run) {
        if (!SnapshotStore::read(file, account, 1010)) {
            run.SkipWithError("the snapshot did not read back");
        }
    }
}
BENCHMARK(BM_SnapshotRead)->Unit(benchmark::kMillisecond);

// What a launch reads after its first frame, repeated in one process: the heap reuses the memory
// the previous read let go.
void BM_SnapshotReadLongLists(benchmark::State& run)
{
    test::TempDir dir;
    const auto file = dir.path() / "snapshot-am-us-0123456789ab.plist";
    SnapshotStore::write(snapshot(), file);
    const auto readLongLists = [&] {
        std::optional<SnapshotStore::StagedRead> read = SnapshotStore::StagedRead::open(file, account, 1010);
        return read && read->readLongLists();
    };
    readLongLists();
    for (auto _ : run) {
        if (!readLongLists()) {
            run.SkipWithError("the snapshot did not read back");
        }
    }
}
BENCHMARK(BM_SnapshotReadLongLists)->Unit(benchmark::kMillisecond);

// The milliseconds the first read of `file` takes in a fresh process of this program.
double firstReadMilliseconds(const std::filesystem::path& file)
{
    int output[2];
    if (::pipe(output) != 0) {
        throw std::runtime_error("no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string variable = std::string(firstReadVariable) + "=" + file.string();
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.push_back(*entry);
    }
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    // Resolved in the child as it starts the program: this one.
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got = 0; spawned == 0 && (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    if (spawned != 0) {
        throw std::runtime_error("the reading process did not start");
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return text.empty() ? -1.0 : std::stod(text);
}

// The same read as a launch makes it: once, in a process that has never held a library, so every
// page it fills is touched for the first time.
void BM_SnapshotReadLongListsFirstInProcess(benchmark::State& run)
{
    test::TempDir dir;
    const auto file = dir.path() / "snapshot-am-us-0123456789ab.plist";
    SnapshotStore::write(snapshot(), file);
    for (auto _ : run) {
        const double milliseconds = firstReadMilliseconds(file);
        if (milliseconds < 0) {
            run.SkipWithError("the snapshot did not read back");
            break;
        }
        run.SetIterationTime(milliseconds / 1000.0);
    }
}
BENCHMARK(BM_SnapshotReadLongListsFirstInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
