#include "app/diagnostics/ScrollBench.h"
#include "app/diagnostics/Fling.h"
#include "app/store/AppStore.h"
#include "app/store/tests/StoreFakes.h"

#include <QApplication>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace qf {
namespace {

using Object = ResultValue::Object;

// A shown scroll view whose document is the given number of pixels taller than its viewport.
struct ScrollRig {
    explicit ScrollRig(int overflow)
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.resize(200, 100);
        document->setFixedSize(100, 100 + overflow);
        area.setWidget(document);
        area.show();
    }
    int position() const { return area.verticalScrollBar()->value(); }

    QScrollArea area;
    QWidget* document = new QWidget;
};

TEST(Fling, SkipsTheWarmUpThenBouncesBetweenTheEndsAtSixThousandPixelsASecond)
{
    ScrollRig rig(1000);
    ASSERT_EQ(rig.area.verticalScrollBar()->maximum(), 1000);
    Fling fling(rig.area);
    const auto positionAfter = [&](double now) {
        fling.step(now);
        return rig.position();
    };
    EXPECT_EQ(positionAfter(10.0), 0);
    EXPECT_EQ(positionAfter(10.2), 0);
    EXPECT_TRUE(fling.intervals().empty());
    // The first measured frames reverse at the top twice before moving down.
    EXPECT_EQ(positionAfter(10.25), 0);
    EXPECT_EQ(positionAfter(10.26), 0);
    EXPECT_EQ(positionAfter(10.27), 60);
    EXPECT_EQ(positionAfter(10.47), 1000);
    EXPECT_EQ(positionAfter(10.48), 940);
    const std::vector<double> expected{10, 10, 200, 10};
    ASSERT_EQ(fling.intervals().size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_NEAR(fling.intervals()[index], expected[index], 1e-6) << index;
    }
}

TEST(Fling, ADocumentNoTallerThanItsViewStaysAtTheTop)
{
    ScrollRig rig(0);
    Fling fling(rig.area);
    for (double now = 1.0; now < 1.4; now += 0.01) {
        fling.step(now);
        EXPECT_EQ(rig.position(), 0);
    }
    EXPECT_FALSE(fling.intervals().empty());
}

TEST(Fling, AFrameIsTimedAtTheClocksLatestTickSoTicksMissedWhileBusyShowAsOneLongInterval)
{
    ScrollRig rig(100000);
    Fling fling(rig.area);
    // The warm-up takes the first 0.25 s, about 32 ticks.
    for (int tick = 0; tick < 40; ++tick) {
        fling.ticked(1);
    }
    fling.ticked(3);
    fling.ticked(1);
    const std::vector<double>& intervals = fling.intervals();
    ASSERT_GE(intervals.size(), 3U);
    for (std::size_t index = 0; index + 2 < intervals.size(); ++index) {
        EXPECT_NEAR(intervals[index], 8, 1e-6) << index;
    }
    EXPECT_NEAR(intervals[intervals.size() - 2], 24, 1e-6);
    EXPECT_NEAR(intervals.back(), 8, 1e-6);
}

TEST(ScrollBench, FlingRecordCountsHitchesInMeasuringOrderAndTakesTheStatisticsSorted)
{
    EXPECT_EQ(ScrollBench::flingRecord("scroll", {8.3, 16.0, 16.1, 8.0, 40.04}, 60),
              (Object{{"mode", "scroll"},
                      {"frames", 5},
                      {"maxFPS", 60},
                      {"hitches", 2},
                      {"hitchAt", ResultValue::Array{2, 4}},
                      {"msMedian", 16.0},
                      {"msP99", 16.1},
                      {"msMax", 40.0}}));
    EXPECT_EQ(ScrollBench::flingRecord("scroll-grid", {8.26}, 0), (Object{{"mode", "scroll-grid"},
                                                                          {"frames", 1},
                                                                          {"maxFPS", 0},
                                                                          {"hitches", 0},
                                                                          {"hitchAt", ResultValue::Array{}},
                                                                          {"msMedian", 8.3},
                                                                          {"msP99", 8.3},
                                                                          {"msMax", 8.3}}));
    EXPECT_EQ(ScrollBench::flingRecord("scroll", {}, 60),
              (Object{{"mode", "scroll"}, {"error", "no display frames (display asleep?)"}}));
}

TEST(ScrollBench, TheWidestShownScrollViewIsTheFirstOfEqualWidthInPreOrder)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* hidden = new QScrollArea;
    auto* outer = new QScrollArea;
    auto* inner = new QScrollArea;
    auto* twin = new QScrollArea;
    outer->setWidget(inner);
    outer->setWidgetResizable(true);
    for (QScrollArea* area : {hidden, outer, twin}) {
        row->addWidget(area);
    }
    hidden->setFixedWidth(800);
    hidden->hide();
    outer->setFixedWidth(300);
    twin->setFixedWidth(300);
    window.show();

    EXPECT_EQ(ScrollBench::all(QAbstractScrollArea::staticMetaObject, &window),
              (std::vector<QWidget*>{hidden, outer, inner, twin}));
    EXPECT_EQ(ScrollBench::widest(&window), outer);
    EXPECT_TRUE(ScrollBench::all(QAbstractScrollArea::staticMetaObject, nullptr).empty());
    EXPECT_EQ(ScrollBench::widest(nullptr), nullptr);
}

// A library that is counted and a queue that is staged keep the waits short.
TEST(ScrollBench, WithoutASongTableOrAMainWindowTheRunsReportWhatIsMissing)
{
    test::StoreRig rig;
    rig.service->songCount = 1;
    rig.store->engine();
    rig.engine->staged.emplace_back(test::song("1"), std::vector<Track>{});
    ScrollBench::makeSongTable = nullptr;

    EXPECT_EQ(QCoro::waitFor(ScrollBench::run(*rig.store)), (Object{{"mode", "scroll"}, {"error", "no scroll view"}}));
    // That run leaves its empty window open.
    QWidget* leftOpen = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            leftOpen = window;
        }
    }
    ASSERT_NE(leftOpen, nullptr);
    EXPECT_EQ(leftOpen->geometry(), QRect(80, 80, 960, 720));
    leftOpen->close();
    EXPECT_EQ(QCoro::waitFor(ScrollBench::grid(*rig.store)),
              (Object{{"mode", "scroll-grid"}, {"error", "no main window"}}));
    EXPECT_EQ(rig.store->state().route, Route(Route::Library{LibraryTab::albums}));
}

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
    ScrollBench::blankWhileCached = {&blank};
    ResultValue::Object result = QCoro::waitFor(ScrollBench::reopen(*rig.store));
    ScrollBench::blankWhileCached.clear();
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

TEST(ScrollBench, ReopenCountsTheBlankCoversOfEveryKindOfViewFromTheGridsNavigationOn)
{
    test::StoreRig rig;
    Library library;
    library.songs = {test::song("1")};
    rig.store->send(Action::LibraryLoaded{library});
    rig.service->songCount = 1;
    // The artwork views stay clean; the grid shows a blank cover each time the albums tab opens.
    int views = 4;
    int grids = 5;
    const Route albums = Route::Library{LibraryTab::albums};
    Route shown = rig.store->state().route;
    QObject::connect(rig.store.get(), &AppStore::changed, [&] {
        if (rig.store->state().route == albums && shown != albums) {
            ++grids;
        }
        shown = rig.store->state().route;
    });
    ScrollBench::blankWhileCached = {&views, &grids};
    const ResultValue::Object result = QCoro::waitFor(ScrollBench::reopen(*rig.store));
    ScrollBench::blankWhileCached.clear();
    EXPECT_EQ(result.at("tilesBlankWhileCached"), ResultValue(1));
    EXPECT_EQ(views, 0);
}

} // namespace
} // namespace qf
