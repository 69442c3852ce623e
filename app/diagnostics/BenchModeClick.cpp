/*
 * Measures how long a clicked song takes to be heard. For "click-catalog", the candidates come
 * from a catalog search for a fixed artist; otherwise they are the library's streamable songs.
 * After the idle staging wait, "click-prepared" also stages the pick first. Then Play is sent, and
 * the result records the milliseconds until waitForAudio hears sound, plus the engine's load
 * phases.
 */
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchPicks.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/engine/MusicKitEngine.h"
#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"
#include "core/RandomEngine.h"

#include <limits>
#include <random>

namespace qf {
namespace {

// The first artist of the fixture account (default seed), so catalog clicks compare between runs.
constexpr std::string_view catalogArtist = "Canyon Feather";
// Fixed, so two runs of the same library click the same song.
constexpr std::uint64_t clickSeed = 0xc11c;

QCoro::Task<std::vector<Track>> catalogSongs(AppStore& store)
{
    // Any exception from the search becomes an empty list, which clickBench reports as "no songs".
    try {
        // Named first: GCC 12 destroys a temporary in a co_await's full-expression twice.
        const std::string artist(catalogArtist);
        AppStoreService::CatalogResults found = co_await store.service().searchCatalog(artist);
        co_return std::move(found.songs);
    } catch (const std::exception&) {
        co_return std::vector<Track>{};
    }
}

} // namespace

QCoro::Task<ResultValue::Object> BenchMode::clickBench(AppStore& store, std::vector<Track> songs, std::string mode)
{
    const bool catalog = mode == "click-catalog";
    std::vector<Track> candidates;
    if (catalog) {
        candidates = co_await catalogSongs(store);
    } else {
        // No limit is applied: every streamable library song is a candidate.
        candidates = BenchPicks::streamable(songs, std::numeric_limits<std::size_t>::max());
    }
    if (candidates.empty()) {
        co_return ResultValue::Object{{"mode", mode}, {"error", "no songs"}};
    }
    std::size_t index = 0;
    // Catalog clicks always take the first result. Library clicks draw an index from the fixed
    // seed, so the same library gives the same index in 0..size-1 on every run.
    if (!catalog) {
        RandomEngine random(clickSeed);
        index = std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random);
    }

    const bool idleStaged = co_await waitForStage(store);
    ResultValue::Object result{{"mode", mode}, {"idleStaged", idleStaged}};
    if (mode == "click-prepared") {
        // The staging task is awaited to its end. "staged" then records whether the engine's first
        // staged track is the one about to be clicked.
        const TaskHandle staging = store.stageLikely(candidates, static_cast<std::int64_t>(index), false);
        co_await staging.finished();
        result.emplace("staged", store.engine().stagedFirst() == candidates[index].ref());
    }

    // Timing starts just before Play is sent, so the figure covers dispatch, loading and the first
    // audio.
    const double start = RunLoopPass::uptime();
    store.send(Action::Play{candidates, static_cast<std::int64_t>(index), std::nullopt});
    const std::optional<double> advancing = co_await waitForAudio(store);
    if (!advancing) {
        result.emplace("error", unheard("the clicked song"));
        co_return result;
    }
    result.emplace("msToAdvancing", BenchStatistics::milliseconds(start, *advancing));
    result.emplace("phases", BenchPicks::phases(MusicKitEngine::lastLoadPhases()));
    co_return result;
}

} // namespace qf
