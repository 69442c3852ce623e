#include "app/diagnostics/ScrollBench.h"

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
constexpr int trackLooks = 2500;

QCoro::Task<> tracksArrived(const AppStore& store, const ItemRef& ref)
{
    for (int look = 0; look < trackLooks && !store.state().collectionTracks->contains(ref); ++look) {
        co_await QCoro::sleepFor(2ms);
    }
}

} // namespace

QCoro::Task<double> ScrollBench::timedNavigation(AppStore& store, Route route)
{
    store.send(Action::Navigate{Route::Home{}});
    co_await PaintedPass::end();
    const double start = RunLoopPass::uptime();
    const Route::Collection* collection = std::get_if<Route::Collection>(&route.value);
    const std::optional<ItemRef> awaited = collection ? std::optional(collection->collection.ref()) : std::nullopt;
    store.send(Action::Navigate{std::move(route)});
    if (awaited) {
        co_await tracksArrived(store, *awaited);
    }
    co_await PaintedPass::end();
    co_return (RunLoopPass::uptime() - start) * 1000;
}

QCoro::Task<ResultValue::Object> ScrollBench::pages(AppStore& store)
{
    // Routes are named before they are awaited on: GCC 12 destroys a temporary in a co_await's
    // full-expression twice.
    const Route songsTab = Route::Library{LibraryTab::songs};
    const double librarySongs = co_await timedNavigation(store, songsTab);
    const std::vector<Collection> albums = store.state().library->albums;
    std::vector<double> samples;
    for (std::size_t index = 0; index < albums.size() && index < albumPageLimit; ++index) {
        const Route albumPage = Route::Collection{albums[index]};
        samples.push_back(co_await timedNavigation(store, albumPage));
    }
    const std::optional<BenchStatistics::Summary> summary = BenchStatistics::summary(samples);
    co_return ResultValue::Object{
        {"mode", "pages"},
        {"msLibrarySongs", BenchStatistics::rounded(librarySongs)},
        {"rows", static_cast<std::int64_t>(store.state().library->songs.size())},
        {"albums", static_cast<std::int64_t>(samples.size())},
        {"msAlbumMedian", summary ? summary->median : -1.0},
        {"msAlbumMax", summary ? summary->max : -1.0},
    };
}

} // namespace qf
