// The library's albums grid and the search page with a large library: how long the albums tab of a
// 20,000-song library (2,000 albums) takes to its first frame with the visible covers already in
// memory (and how many visible tiles were blank although cached), and how long a search keystroke
// takes until the page has repainted.
#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/tests/CoverServer.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/screens/SearchView.h"
#include "app/ui/tables/TileGrid.h"
#include "app/ui/testing/RecordingStore.h"

#include <QApplication>
#include <QCoroTask>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

constexpr int songCount = 20000;
constexpr int albumCount = 2000;

Library largeLibrary(const std::string& coverTemplate)
{
    Library library;
    library.songs.reserve(songCount);
    for (int i = 0; i < songCount; ++i)
        library.songs.emplace_back(ItemRef::library("i." + std::to_string(i)), "Song number " + std::to_string(i),
                                   "Artist " + std::to_string(i % 700), "Album " + std::to_string(i % albumCount),
                                   120 + i % 300);
    for (int i = 0; i < albumCount; ++i) {
        // Every album its own cover address, all served alike.
        const std::string cover = coverTemplate + "?album=" + std::to_string(i);
        library.albums.emplace_back(ItemRef::library("l." + std::to_string(i)), ItemKind::album,
                                    "Album " + std::to_string(i), "Artist " + std::to_string(i % 700),
                                    ArtworkRef(cover, std::nullopt, std::nullopt));
    }
    return library;
}

// Loads the covers of the first screens of the grid into the shared loader's memory.
void cacheFirstCovers(const Library& library, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::optional<QUrl> url =
            ArtworkLoader::url(*library.albums[static_cast<std::size_t>(i)].artwork(), TileGrid::coverPixels);
        QCoro::waitFor(ArtworkLoader::shared().image(*url, TileGrid::coverPixels));
    }
}

void albumsGridOpens(benchmark::State& state)
{
    test::CoverServer server;
    RecordingStore store;
    store.current.library = largeLibrary(server.coverTemplate("406080"));
    cacheFirstCovers(*store.current.library, 60);
    int blankWhileCached = 0;
    for (auto _ : state) {
        LibraryView library(store, LibraryTab::albums);
        library.resize(1000, 700);
        library.show();
        library.repaint();
        state.PauseTiming();
        blankWhileCached += library.grid()->blankWhileCached();
        state.ResumeTiming();
    }
    state.counters["blankWhileCached"] = blankWhileCached;
}
BENCHMARK(albumsGridOpens)->Unit(benchmark::kMillisecond);

void searchKeystroke(benchmark::State& state)
{
    RecordingStore store;
    store.current.library = largeLibrary("http://127.0.0.1:9/{w}.png");
    const Library& library = *store.current.library;
    SearchView view(store);
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    int keystroke = 0;
    for (auto _ : state) {
        // Each keystroke narrows or widens the results, as typing and deleting a letter does.
        ++keystroke;
        const std::size_t matches = keystroke % 2 ? 200 : 120;
        SearchState search;
        search.query = keystroke % 2 ? "song" : "song 1";
        search.library.assign(library.songs.begin(), library.songs.begin() + static_cast<long>(matches));
        search.libraryCollections.assign(library.albums.begin(), library.albums.begin() + 6);
        search.catalogSongs.assign(library.songs.end() - 25, library.songs.end());
        search.catalogPending = keystroke % 2 == 0;
        for (int i = 0; i < 5; ++i)
            search.suggestions.push_back(search.query + " " + std::to_string(i + keystroke % 3));
        store.current.search = std::move(search);
        view.refresh();
        view.repaint();
    }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
