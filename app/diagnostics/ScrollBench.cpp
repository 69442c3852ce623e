/*
 * Times page navigation and cover loading for the pages and reopen benchmarks, driving the app
 * only through AppStore actions. timedNavigation starts each sample from a painted Home, then
 * times a navigation until the pass that shows it ends, first waiting for a collection's tracks to
 * reach the state. pages times the Songs tab and up to ten album pages; reopen loads album covers
 * twice, times the albums grid while counting covers drawn blank although cached, and times up to
 * five Home tiles. A collection that fails to load turns either run into an error object.
 */
#include "app/diagnostics/ScrollBench.h"

#include "app/data/ArtworkLoader.h"
#include "app/diagnostics/ArtworkSample.h"
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchPicks.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/diagnostics/PaintedPass.h"
#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace qf {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t albumPageLimit = 10;
// 2500 looks 2 ms apart give the roughly 5 s limit; each sleep can run longer, so the wait can
// too.
constexpr int trackLooks = 2500;
constexpr std::size_t coverAlbumLimit = 60;
constexpr std::size_t homeTileLimit = 5;

struct CoverLoad {
    double milliseconds = 0;
    // Covers whose image came back.
    std::int64_t loaded = 0;
};

QCoro::Task<bool> coverLoads(QUrl url)
{
    // A missing image counts as a cover that did not load.
    const std::optional<QImage> image = co_await ArtworkLoader::shared().image(url, ArtworkSample::side);
    co_return image.has_value();
}

// All the covers asked for at once; the time until the last one answered.
QCoro::Task<CoverLoad> loadCovers(const std::vector<QUrl>& urls)
{
    const double start = RunLoopPass::uptime();
    std::vector<QCoro::Task<bool>> loads;
    for (const QUrl& url : urls) {
        loads.push_back(coverLoads(url));
    }
    CoverLoad load;
    // Awaiting in turn still measures the slowest: the clock stops only after every task has
    // finished.
    for (QCoro::Task<bool>& cover : loads) {
        const bool shown = co_await cover;
        load.loaded += shown ? 1 : 0;
    }
    // Uptime is scaled by 1000 to give milliseconds.
    load.milliseconds = (RunLoopPass::uptime() - start) * 1000;
    co_return load;
}

// Whether the collection's tracks arrived, looking every 2 ms; false once their load failed.
QCoro::Task<bool> tracksArrived(const AppStore& store, const ItemRef& ref)
{
    for (int look = 0; look < trackLooks; ++look) {
        // Arrived tracks are looked for before failures, so they count even if a failure for the
        // ref is also recorded.
        if (store.state().collectionTracks->contains(ref)) {
            co_return true;
        }
        if (store.state().collectionFailures.contains(ref)) {
            co_return false;
        }
        co_await QCoro::sleepFor(2ms);
    }
    co_return false;
}

// The error of a run whose collection page did not load: a failed load times nothing.
ResultValue::Object notLoaded(const AppStore& store, const std::string& mode, const Collection& collection)
{
    const auto failure = store.state().collectionFailures.find(collection.ref());
    // Without a recorded failure the looks ran out, hence the time limit in the message.
    const std::string why = failure != store.state().collectionFailures.end() ? ": " + failure->second : " within 5 s";
    return {{"mode", mode}, {"error", "the tracks of \"" + std::string(collection.title()) + "\" did not load" + why}};
}

} // namespace

QCoro::Task<std::optional<double>> ScrollBench::timedNavigation(AppStore& store, Route route)
{
    // Going Home and waiting for its painted pass first makes every sample the same transition,
    // e.g. never album A straight to album B.
    store.send(Action::Navigate{Route::Home{}});
    co_await PaintedPass::end();
    const double start = RunLoopPass::uptime();
    const Route::Collection* collection = std::get_if<Route::Collection>(&route.value);
    // Only collection routes have tracks to wait for; any other route is timed to the next painted
    // pass.
    const std::optional<ItemRef> awaited = collection ? std::optional(collection->collection.ref()) : std::nullopt;
    store.send(Action::Navigate{std::move(route)});
    if (awaited) {
        const bool arrived = co_await tracksArrived(store, *awaited);
        if (!arrived) {
            // A failed or late load yields no time, so a stall never enters the samples.
            co_return std::nullopt;
        }
    }
    // The pass after arrival is the one that draws the tracks.
    co_await PaintedPass::end();
    co_return (RunLoopPass::uptime() - start) * 1000;
}

QCoro::Task<ResultValue::Object> ScrollBench::pages(AppStore& store)
{
    // Routes are named before they are awaited on: GCC 12 destroys a temporary in a co_await's
    // full-expression twice.
    const Route songsTab = Route::Library{LibraryTab::songs};
    const std::optional<double> librarySongs = co_await timedNavigation(store, songsTab);
    const std::vector<Collection> albums = store.state().library->albums;
    std::vector<double> samples;
    // At most albumPageLimit (10) albums: a library of 4 albums gives 4 samples.
    for (std::size_t index = 0; index < albums.size() && index < albumPageLimit; ++index) {
        const Route albumPage = Route::Collection{albums[index]};
        const std::optional<double> sample = co_await timedNavigation(store, albumPage);
        if (!sample) {
            // One album that fails ends the run with an error; samples already taken are dropped.
            co_return notLoaded(store, "pages", albums[index]);
        }
        samples.push_back(*sample);
    }
    // No summary when no album was timed, reported as -1.0 below.
    const std::optional<BenchStatistics::Summary> summary = BenchStatistics::summary(samples);
    co_return ResultValue::Object{
        {"mode", "pages"},
        {"msLibrarySongs", BenchStatistics::rounded(librarySongs.value_or(0))},
        {"rows", static_cast<std::int64_t>(store.state().library->songs.size())},
        {"albums", static_cast<std::int64_t>(samples.size())},
        {"msAlbumMedian", summary ? summary->median : -1.0},
        {"msAlbumMax", summary ? summary->max : -1.0},
    };
}

QCoro::Task<ResultValue::Object> ScrollBench::reopen(AppStore& store)
{
    co_await BenchMode::waitForLibrary(store);
    const std::vector<Collection>& albums = store.state().library->albums;
    const std::vector<Collection> coverAlbums(
        albums.begin(), albums.begin() + static_cast<std::ptrdiff_t>(std::min(albums.size(), coverAlbumLimit)));
    const std::vector<QUrl> urls = BenchPicks::coverUrls(coverAlbums);
    const CoverLoad first = co_await loadCovers(urls);
    // A cover that failed answers at once: the time would not be that of loading covers.
    if (const auto failed = static_cast<std::int64_t>(urls.size()) - first.loaded; failed > 0) {
        co_return ResultValue::Object{
            {"mode", "reopen"},
            {"error", std::to_string(failed) + " of " + std::to_string(urls.size()) + " album covers did not load"}};
    }
    // The same URLs a second time, timed the same way, for comparison with the first load.
    const CoverLoad again = co_await loadCovers(urls);

    // Shows the albums grid once and waits 1 s before zeroing the counts, so only blanks drawn
    // during the timed navigation below are counted.
    store.send(Action::Navigate{Route::Home{}});
    co_await PaintedPass::end();
    store.send(Action::Navigate{Route::Library{LibraryTab::albums}});
    co_await PaintedPass::end();
    co_await QCoro::sleepFor(1s);
    for (int* count : blankWhileCached) {
        *count = 0;
    }
    const Route albumGrid = Route::Library{LibraryTab::albums};
    const std::optional<double> grid = co_await timedNavigation(store, albumGrid);
    int blank = 0;
    for (const int* count : blankWhileCached) {
        blank += *count;
    }

    // Recently played tiles come first, then recommendations; the first five of the combined list
    // are timed.
    std::vector<Collection> tiles = store.state().home.recentlyPlayed;
    const std::vector<Collection>& recommendations = store.state().home.recommendations;
    tiles.insert(tiles.end(), recommendations.begin(), recommendations.end());
    std::vector<double> samples;
    for (std::size_t index = 0; index < tiles.size() && index < homeTileLimit; ++index) {
        const Route tilePage = Route::Collection{tiles[index]};
        const std::optional<double> sample = co_await timedNavigation(store, tilePage);
        if (!sample) {
            co_return notLoaded(store, "reopen", tiles[index]);
        }
        samples.push_back(*sample);
    }
    const std::optional<BenchStatistics::Summary> summary = BenchStatistics::summary(samples);
    co_return ResultValue::Object{
        {"mode", "reopen"},
        {"covers", static_cast<std::int64_t>(urls.size())},
        {"coversLoaded", first.loaded},
        {"msCoversFirst", BenchStatistics::rounded(first.milliseconds)},
        {"msCoversAgain", BenchStatistics::rounded(again.milliseconds)},
        {"msAlbumGrid", BenchStatistics::rounded(grid.value_or(0))},
        {"tilesBlankWhileCached", blank},
        {"homeTiles", static_cast<std::int64_t>(samples.size())},
        {"msHomeTileMedian", summary ? summary->median : -1.0},
        {"msHomeTileMax", summary ? summary->max : -1.0},
    };
}

} // namespace qf
