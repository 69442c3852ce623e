// The song and queue tables with a whole library or a long queue: how long until a table of
// 50,000 tracks is ready to paint, a change of the playing track repaints, and a queue of 5,000
// entries shows a move; and one frame of a fast fling through the song table and a grid of
// albums.
#include "app/data/ArtworkLoader.h"
#include "app/ui/tables/QueueTable.h"
#include "app/ui/tables/SongTable.h"
#include "app/ui/tables/TileGrid.h"
#include "app/ui/testing/RecordingStore.h"
#include "core/RandomEngine.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

std::vector<Track> library(int count)
{
    std::vector<Track> tracks;
    tracks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        tracks.emplace_back(ItemRef::library("i." + std::to_string(i)), "Song number " + std::to_string(i),
                            "Artist " + std::to_string(i % 700), "Album " + std::to_string(i % 4000), 120 + i % 300);
    return tracks;
}

void setPlaying(RecordingStore& store, const Track& track)
{
    AppState state = store.current;
    state.playback.current = track;
    store.setState(std::move(state));
}

// A new list of 50,000 tracks given to a shown table, through to its first frame.
void songTableReady(benchmark::State& state)
{
    const std::vector<Track> tracks = library(50000);
    RecordingStore store;
    for (auto _ : state) {
        SongTable table(store, true);
        table.resize(1000, 700);
        table.show();
        table.refresh(tracks, std::nullopt);
        table.viewport()->repaint();
    }
}
BENCHMARK(songTableReady)->Unit(benchmark::kMillisecond);

// The playing track moves to another row of a shown 50,000-track table, through the repaint of
// the cells that changed.
void playingTrackChange(benchmark::State& state)
{
    const std::vector<Track> tracks = library(50000);
    RecordingStore store;
    SongTable table(store, true);
    table.resize(1000, 700);
    table.show();
    table.refresh(tracks, std::nullopt);
    QApplication::processEvents();
    std::size_t row = 0;
    for (auto _ : state) {
        row = (row + 1) % 20;
        setPlaying(store, tracks[row]);
        table.refresh(tracks, std::nullopt);
        QApplication::processEvents();
    }
}
BENCHMARK(playingTrackChange)->Unit(benchmark::kMicrosecond);

// An entry of a 5,000-entry queue moves within its block, or to the front as queued by the user,
// and the shown table repaints.
void queueMove(benchmark::State& state)
{
    const bool toPlayingNext = state.range(0) == 1;
    RandomEngine random(9);
    std::vector<QueueEntry> upNext;
    for (const Track& track : library(5000))
        upNext.push_back({Uuid::random(random), track, false});
    RecordingStore store;
    QueueTable table(store);
    table.resize(320, 700);
    table.show();
    table.refresh(upNext);
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QueueEntry> moved = upNext;
        QueueEntry entry = moved[2500];
        moved.erase(moved.begin() + 2500);
        entry.isUserQueued = toPlayingNext;
        moved.insert(moved.begin() + (toPlayingNext ? 0 : 3), entry);
        state.ResumeTiming();
        table.refresh(moved);
        QApplication::processEvents();
        state.PauseTiming();
        table.refresh(upNext);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
// A shown, empty queue table gets a queue of 5,000 entries.
void queueFill(benchmark::State& state)
{
    RandomEngine random(4);
    std::vector<QueueEntry> upNext;
    for (const Track& track : library(5000))
        upNext.push_back({Uuid::random(random), track, false});
    RecordingStore store;
    for (auto _ : state) {
        QueueTable table(store);
        table.resize(320, 700);
        table.show();
        table.refresh(upNext);
        QApplication::processEvents();
    }
}
BENCHMARK(queueFill)->Unit(benchmark::kMillisecond);

// One frame of a fling at 6000 pixels a second and 125 frames a second: the view moves 48 pixels,
// turning at either end, and repaints all of its viewport.
void flingFrame(QAbstractScrollArea& view, int& direction)
{
    QScrollBar& bar = *view.verticalScrollBar();
    const int next = bar.value() + 48 * direction;
    if (next <= 0 || next >= bar.maximum())
        direction = -direction;
    bar.setValue(std::clamp(next, 0, bar.maximum()));
    view.viewport()->repaint();
}

void songTableFlingFrame(benchmark::State& state)
{
    const std::vector<Track> tracks = library(10000);
    RecordingStore store;
    SongTable table(store, true);
    table.resize(960, 720);
    table.show();
    table.refresh(tracks, std::nullopt);
    QApplication::processEvents();
    int direction = 1;
    for (auto _ : state)
        flingFrame(table, direction);
}
BENCHMARK(songTableFlingFrame)->Unit(benchmark::kMicrosecond);

// Albums without covers, as a fling shows them before any cover has loaded.
void tileGridFlingFrame(benchmark::State& state)
{
    std::vector<Collection> albums;
    for (int i = 0; i < 2000; ++i)
        albums.emplace_back(ItemRef::library("l." + std::to_string(i)), ItemKind::album, "Album " + std::to_string(i),
                            "Artist " + std::to_string(i % 300), std::nullopt);
    RecordingStore store;
    ArtworkLoader loader;
    TileGrid grid(store, loader, [] { return std::chrono::steady_clock::now(); });
    grid.resize(1100, 700);
    grid.show();
    grid.setItems(std::move(albums));
    QApplication::processEvents();
    int direction = 1;
    for (auto _ : state)
        flingFrame(grid, direction);
}
BENCHMARK(tileGridFlingFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK(queueMove)->Arg(0)->Arg(1)->ArgNames({"toPlayingNext"})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qf
