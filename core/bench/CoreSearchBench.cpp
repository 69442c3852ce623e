// Local search and song sorting over a generated 50,000-song library.
#include "core/SearchIndex.h"
#include "core/SongSorter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using namespace qf;

namespace {

constexpr std::size_t librarySize = 50000;

// Mixes plain, accented and full-width syllables so that folding and matching meet non-ASCII text;
// no syllable contains z or q.
const std::vector<std::string>& syllables()
{
    static const std::vector<std::string> list = {"la",     "mo", "ré",  "sun", "blue", "Night", "ka",   "Ölu", "dré",
                                                  "ｓｔａ", "ri", "Ven", "tö",  "go",   "ne",    "Café", "xi",  "pa"};
    return list;
}

// Each of the `words` words is one to three random syllables run together, and single spaces split
// the words.
std::string phrase(std::mt19937& random, int words)
{
    std::uniform_int_distribution<std::size_t> pick(0, syllables().size() - 1);
    std::uniform_int_distribution<int> length(1, 3);
    std::string text;
    for (int w = 0; w < words; ++w) {
        if (w > 0) {
            text += ' ';
        }
        for (int s = length(random); s > 0; --s) {
            text += syllables()[pick(random)];
        }
    }
    return text;
}

std::vector<Track> makeLibrary()
{
    // The fixed seed makes every run build the same library.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> words(1, 4);
    std::uniform_real_distribution<double> seconds(1e8, 8e8);
    std::vector<std::string> artists;
    for (int i = 0; i < 2000; ++i) {
        artists.push_back(phrase(random, words(random)));
    }
    std::vector<Track> tracks;
    tracks.reserve(librarySize);
    for (std::size_t i = 0; i < librarySize; ++i) {
        // Twelve consecutive tracks share an album and its artist and are numbered 1 to 12: track
        // 25 is in album 2, numbered 2, by artist 2.
        std::size_t album = i / 12;
        std::optional<double> added;
        // Every tenth track, counting from index 0, has no added date.
        if (i % 10 != 0) {
            added = seconds(random);
        }
        tracks.emplace_back(ItemRef::library("i." + std::to_string(i)), phrase(random, words(random)),
                            artists[album % artists.size()], "Album " + std::to_string(album), 200.0, std::nullopt,
                            std::int64_t(i % 12 + 1), added);
    }
    return tracks;
}

const std::vector<Track>& library()
{
    // Built on first use and kept for the whole process, so the first benchmark to call it pays
    // for the build.
    static const std::vector<Track> tracks = makeLibrary();
    return tracks;
}

// Building the library folds every track's key once.
void BM_BuildLibraryKeys(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeLibrary());
    }
}
BENCHMARK(BM_BuildLibraryKeys)->Unit(benchmark::kMillisecond);

void BM_FoldQuery(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(SearchIndex::fold("Ｃａｆé Nöir Étude"));
    }
}
BENCHMARK(BM_FoldQuery);

// One keystroke: each prefix of the query typed so far, ranked over the whole library, limit 50.
void BM_SearchKeystroke(benchmark::State& state, std::string query)
{
    const std::vector<Track>& tracks = library();
    // The range argument is how many bytes of the query have been typed: DenseRange(1, 10, 3) runs
    // 1, 4, 7 and 10.
    std::size_t length = static_cast<std::size_t>(state.range(0));
    std::string typed = query.substr(0, std::min(length, query.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SearchIndex::match(typed, tracks, 50));
    }
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, common, std::string("blue night"))
    ->DenseRange(1, 10, 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, rare, std::string("zq nothing"))->Arg(10)->Unit(benchmark::kMillisecond);
// Upper-case, unaccented ASCII spellings of the Café and full-width syllables.
BENCHMARK_CAPTURE(BM_SearchKeystroke, accented, std::string("CAFE STA"))->Arg(8)->Unit(benchmark::kMillisecond);

void BM_SortSongs(benchmark::State& state)
{
    const std::vector<Track>& tracks = library();
    // Range values 0 to 3 are taken as SongSort values, and the label shows each one's raw value.
    auto sort = static_cast<SongSort>(state.range(0));
    state.SetLabel(std::string(rawValue(sort)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SongSorter::sorted(tracks, sort));
    }
}
BENCHMARK(BM_SortSongs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The reducer moves its own list in, so the copy of the library is not part of the sort.
void BM_SortSongsMovedIn(benchmark::State& state)
{
    auto sort = static_cast<SongSort>(state.range(0));
    state.SetLabel(std::string(rawValue(sort)));
    std::vector<Track> tracks = library();
    for (auto _ : state) {
        // From the second iteration on, the list is already in this order, so those iterations
        // sort input that is already sorted.
        tracks = SongSorter::sorted(std::move(tracks), sort);
        benchmark::DoNotOptimize(tracks.data());
    }
}
BENCHMARK(BM_SortSongsMovedIn)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
