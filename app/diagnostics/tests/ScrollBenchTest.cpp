#include "app/diagnostics/ScrollBench.h"
#include "app/store/AppStore.h"
#include "app/store/tests/StoreFakes.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(ScrollBench, PagesWithoutAlbumsTimesOnlyTheSongsTab)
{
    test::StoreRig rig;
    Library library;
    library.songs = {test::song("1"), test::song("2")};
    rig.store->send(Action::LibraryLoaded{library});
    ResultValue::Object result = QCoro::waitFor(ScrollBench::pages(*rig.store));
    EXPECT_TRUE(std::holds_alternative<double>(result.at("msLibrarySongs").value));
    result.erase("msLibrarySongs");
    EXPECT_EQ(result,
              (ResultValue::Object{
                  {"mode", "pages"}, {"rows", 2}, {"albums", 0}, {"msAlbumMedian", -1.0}, {"msAlbumMax", -1.0}}));
    EXPECT_EQ(rig.store->state().route, Route(Route::Library{LibraryTab::songs}));
}

TEST(ScrollBench, ReopenWithoutAlbumsOrHomeTilesLoadsNothingAndTimesOnlyTheGrid)
{
    test::StoreRig rig;
    Library library;
    library.songs = {test::song("1")};
    rig.store->send(Action::LibraryLoaded{library});
    rig.service->songCount = 1;
    int blank = 3;
    ScrollBench::blankWhileCached = &blank;
    ResultValue::Object result = QCoro::waitFor(ScrollBench::reopen(*rig.store));
    ScrollBench::blankWhileCached = nullptr;
    for (const char* key : {"msCoversFirst", "msCoversAgain", "msAlbumGrid"}) {
        EXPECT_TRUE(std::holds_alternative<double>(result.at(key).value)) << key;
        result.erase(key);
    }
    EXPECT_EQ(result, (ResultValue::Object{{"mode", "reopen"},
                                           {"covers", 0},
                                           {"coversLoaded", 0},
                                           {"tilesBlankWhileCached", 0},
                                           {"homeTiles", 0},
                                           {"msHomeTileMedian", -1.0},
                                           {"msHomeTileMax", -1.0}}));
    EXPECT_EQ(rig.store->state().route, Route(Route::Library{LibraryTab::albums}));
}

} // namespace
} // namespace qf
