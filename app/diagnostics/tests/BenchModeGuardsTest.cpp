/*
 * Tests BenchMode's guards for libraries it cannot use. The click and search benches report an
 * error object instead of timings. The controls bench still times its presses while nothing gets
 * queued or played.
 */
#include "app/diagnostics/BenchMode.h"
#include "app/store/tests/StoreFakes.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace qf {
namespace {

using Object = ResultValue::Object;

// Every song made here is a local file, which the benches skip as not streamable.
std::vector<Track> localSongs(int count)
{
    std::vector<Track> made;
    for (int index = 0; index < count; ++index) {
        made.push_back(test::song(std::to_string(index), true));
    }
    return made;
}

TEST(BenchModeGuards, ClickingWithoutStreamableSongsReportsNoSongs)
{
    test::StoreRig rig;
    const Object result = QCoro::waitFor(BenchMode::clickBench(*rig.store, localSongs(3), "click-prepared"));
    EXPECT_EQ(result, (Object{{"mode", "click-prepared"}, {"error", "no songs"}}));
}

TEST(BenchModeGuards, SearchingTitlesThatAreAllEmptyReportsNoTitles)
{
    test::StoreRig rig;
    Library library;
    // Catalog songs whose titles are empty, so there is nothing to type.
    library.songs = {Track(ItemRef::catalog("1"), "", "Artist", "Album", 180),
                     Track(ItemRef::catalog("2"), "", "Artist", "Album", 180)};
    rig.store->send(Action::LibraryLoaded{library});
    rig.service->songCount = 2;
    const Object result = QCoro::waitFor(BenchMode::searchBench(*rig.store, {}, "search"));
    EXPECT_EQ(result, (Object{{"mode", "search"}, {"error", "no titles to type"}}));
}

// Without a song to queue or an entry to remove those presses send nothing, and nothing plays,
// yet every press is timed.
TEST(BenchModeGuards, ControlsWithoutStreamableSongsStillTimesEveryPress)
{
    test::StoreRig rig;
    const Object result = QCoro::waitFor(BenchMode::controlsBench(*rig.store, localSongs(2), "controls"));
    // All 60 presses are counted, though none of them could act.
    EXPECT_EQ(result.at("presses"), ResultValue(60));
    for (const char* key : {"msWorstBy", "msSendWorstBy"}) {
        const Object& worst = std::get<Object>(result.at(key).value);
        std::vector<std::string> names;
        for (const auto& [name, milliseconds] : worst) {
            names.push_back(name);
        }
        // One worst time for each kind of press, listed in the result object's key order.
        EXPECT_EQ(names, (std::vector<std::string>{"playNext", "playPause", "remove", "repeat", "seek", "shuffle"}));
    }
    // The summary statistics are still numbers, not missing, since every press produced a time.
    for (const char* key : {"msMedian", "msP95", "msMax"}) {
        EXPECT_TRUE(std::holds_alternative<double>(result.at(key).value)) << key;
    }
    EXPECT_TRUE(rig.store->state().playback.upNext.empty());
    EXPECT_FALSE(rig.store->state().playback.current.has_value());
}

} // namespace
} // namespace qf
