/*
 * Measures how soon a library shuffle is heard, first cold and then warm. playStartBench opens the
 * songs tab, waits until the likely shuffle is staged, shuffles the library and times until audio.
 * After a pause, it plays its own seeded shuffle of the library, cut to the shuffle limit, and
 * times that as well. For "playing-artwork", it then counts how many album covers load.
 */
#include "app/data/ArtworkLoader.h"
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchPicks.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/engine/MusicKitEngine.h"
#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"
#include "core/RandomEngine.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Fixed, so two runs of the same library play the same warm queue.
constexpr std::uint64_t warmShuffleSeed = 0x5eed;
constexpr std::size_t coversAtOnce = 8;

QCoro::Task<bool> coverLoads(QUrl url)
{
    // Asks the shared loader for the 300-pixel image. No image counts as not loaded.
    const std::optional<QImage> image = co_await ArtworkLoader::shared().image(url, 300);
    co_return image.has_value();
}

// The covers of the first albums that load, asked for a group of eight at a time.
QCoro::Task<std::int64_t> loadedCovers(const std::vector<Collection>& albums)
{
    const std::vector<QUrl> urls = BenchPicks::coverUrls(albums);
    std::int64_t loaded = 0;
    // QCoro tasks start when created, so up to eight loads run at once. For example, 20 URLs give
    // groups of 8, 8 and 4, and each group is awaited in full before the next starts.
    for (std::size_t start = 0; start < urls.size(); start += coversAtOnce) {
        std::vector<QCoro::Task<bool>> group;
        for (std::size_t index = start; index < urls.size() && index < start + coversAtOnce; ++index) {
            group.push_back(coverLoads(urls[index]));
        }
        for (QCoro::Task<bool>& cover : group) {
            const bool shown = co_await cover;
            loaded += shown ? 1 : 0;
        }
    }
    co_return loaded;
}

// Whether the likely shuffle's first track is staged in the music player, looking every 50 ms
// for about 10 s.
QCoro::Task<bool> likelyShuffleStaged(AppStore& store)
{
    // Sleeps before each look, with 200 looks 50 ms apart, so about 10 s in all.
    for (int look = 0; look < 200; ++look) {
        co_await QCoro::sleepFor(50ms);
        const std::vector<Track>& likely = store.likelyShuffle();
        if (!likely.empty() && store.engine().stagedFirst() == likely.front().ref()) {
            co_return true;
        }
    }
    co_return false;
}

} // namespace

QCoro::Task<ResultValue::Object> BenchMode::playStartBench(AppStore& store, std::vector<Track> songs, std::string mode)
{
    store.send(Action::Navigate{Route::Library{LibraryTab::songs}});
    const bool staged = co_await likelyShuffleStaged(store);

    // The clock starts right before the shuffle, so the figure includes building and sending the
    // shuffled queue.
    const double shuffleStart = RunLoopPass::uptime();
    store.shuffleLibrary();
    const std::optional<double> advancing = co_await waitForAudio(store);
    if (!advancing) {
        co_return ResultValue::Object{{"mode", mode}, {"error", unheard("the shuffled songs")}};
    }
    ResultValue::Object result{
        {"mode", mode},
        {"songs", static_cast<std::int64_t>(std::min(songs.size(), AppStore::shuffleLimit))},
        {"staged", staged},
        {"msToAdvancing", BenchStatistics::milliseconds(shuffleStart, *advancing)},
        {"phases", BenchPicks::phases(MusicKitEngine::lastLoadPhases())},
    };

    co_await QCoro::sleepFor(3s);
    RandomEngine random(warmShuffleSeed);
    // The fixed seed makes the warm queue repeat between runs on the same library. It is then cut
    // to the same shuffleLimit that caps the reported count.
    std::shuffle(songs.begin(), songs.end(), random);
    if (songs.size() > AppStore::shuffleLimit) {
        songs.erase(songs.begin() + static_cast<std::ptrdiff_t>(AppStore::shuffleLimit), songs.end());
    }
    const double warmStart = RunLoopPass::uptime();
    store.send(Action::Play{std::move(songs), 0, std::nullopt});
    // Play has 50 ms before audio is looked for. The warm figure still counts from warmStart.
    co_await QCoro::sleepFor(50ms);
    const std::optional<double> warm = co_await waitForAudio(store);
    // A warm run with no sound is not an error: its two fields are just left out.
    if (warm) {
        result.emplace("msToAdvancingWarm", BenchStatistics::milliseconds(warmStart, *warm));
        result.emplace("phasesWarm", BenchPicks::phases(MusicKitEngine::lastLoadPhases()));
    }

    if (mode == "playing-artwork") {
        // The albums are read from the state at this point, after both plays.
        const std::int64_t covers = co_await loadedCovers(store.state().library->albums);
        result.emplace("artworks", covers);
    }
    co_return result;
}

} // namespace qf
