// The root view's refresh when an action changed nothing it or its screens read, with a library
// of 20,000 songs, on the Library and the Home screens.
#include "app/ui/root/RootView.h"
#include "app/ui/testing/RecordingStore.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

AppState libraryOf(int songs, Route route)
{
    AppState state;
    state.auth = AuthStatus::authorized;
    state.libraryLoaded = true;
    state.route = std::move(route);
    Library& library = state.library.edit();
    library.songs.reserve(static_cast<std::size_t>(songs));
    for (int i = 0; i < songs; ++i)
        library.songs.emplace_back(ItemRef::library("i." + std::to_string(i)), "Song number " + std::to_string(i),
                                   "Artist " + std::to_string(i % 700), "Album " + std::to_string(i % 1600),
                                   120 + i % 300);
    for (int i = 0; i < 40; ++i)
        library.playlists.emplace_back(ItemRef::library("p." + std::to_string(i)), ItemKind::playlist,
                                       "Playlist " + std::to_string(i), "Playlist");
    return state;
}

void unrelatedChange(benchmark::State& state, Route route)
{
    RecordingStore store;
    store.current = libraryOf(20000, std::move(route));
    RootView root(store);
    root.resize(1180, 760);
    root.show();
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        // What a search keystroke elsewhere or a rating write changes: nothing the root shows.
        flip = !flip;
        store.current.search.catalogPending = flip;
        root.refresh();
    }
}

void refreshOnLibrary(benchmark::State& state)
{
    unrelatedChange(state, Route::Library{LibraryTab::songs});
}
BENCHMARK(refreshOnLibrary)->Unit(benchmark::kMicrosecond);

void refreshOnHome(benchmark::State& state)
{
    unrelatedChange(state, Route::Home{});
}
BENCHMARK(refreshOnHome)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qf
