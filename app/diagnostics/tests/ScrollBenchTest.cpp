#include "app/diagnostics/ScrollBench.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/diagnostics/Fling.h"
#include "app/store/AppStore.h"
#include "app/store/tests/StoreFakes.h"

#include <QApplication>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace qf {
namespace {

using Object = ResultValue::Object;

// A document that runs a hook in each of its paints.
class HookedDocument : public QWidget {
public:
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted) {
            painted();
        }
    }
};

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
        EXPECT_TRUE(test::waitUntil([this] { return area.windowHandle() && area.windowHandle()->isExposed(); }, 60000));
    }
    int position() const { return area.verticalScrollBar()->value(); }

    QScrollArea area;
    HookedDocument* document = new HookedDocument;
};

// Each tenth paint of a run holds the thread this long, the others 1 ms.
struct SlowPaints {
    double slowMilliseconds = 1;
    int paints = 0;
    int slow = 0;

    double cost()
    {
        ++paints;
        const bool isSlow = paints % 10 == 0 && slowMilliseconds > 1;
        slow += isSlow ? 1 : 0;
        return isSlow ? slowMilliseconds : 1;
    }
};

// Busy for that many milliseconds of the monotonic clock, as a slow paint is.
void holdThread(double milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST(Fling, SkipsTheWarmUpThenBouncesBetweenTheEndsAtSixThousandPixelsASecond)
{
    ScrollRig rig(1000);
    ASSERT_EQ(rig.area.verticalScrollBar()->maximum(), 1000);
    Fling fling(rig.area);
    const auto positionAfter = [&](double now, bool measured) {
        EXPECT_EQ(fling.step(now), measured) << now;
        return rig.position();
    };
    EXPECT_EQ(positionAfter(10.0, false), 0);
    EXPECT_EQ(positionAfter(10.2, false), 0);
    // The first measured frames reverse at the top twice before moving down.
    EXPECT_EQ(positionAfter(10.25, true), 0);
    EXPECT_EQ(positionAfter(10.26, true), 0);
    EXPECT_EQ(positionAfter(10.27, true), 60);
    EXPECT_EQ(positionAfter(10.47, true), 1000);
    EXPECT_EQ(positionAfter(10.48, true), 940);
}

TEST(Fling, ADocumentNoTallerThanItsViewStaysAtTheTop)
{
    ScrollRig rig(0);
    Fling fling(rig.area);
    bool measured = false;
    for (double now = 1.0; now < 1.4; now += 0.01) {
        measured = fling.step(now) || measured;
        EXPECT_EQ(rig.position(), 0);
    }
    EXPECT_TRUE(measured);
}

// The fling on a clock of the test's own, handed the ticks a kernel timer would give: the thread
// wakes 0.2 ms after a tick, or at once when the tick passed during the last frame, and each paint
// moves the clock on by what it costs.
TEST(Fling, AFrameFinishedAfterItsDueTickIsLateAndShownAtTheNextTickIdleFramesAreOnTime)
{
    struct Case {
        double slowMilliseconds;
        double p99;
    };
    // 12 ms misses the due tick by 4 ms and shows two ticks after the last frame; 20 ms, three.
    for (const Case c : {Case{1, 8}, Case{12, 16}, Case{20, 24}}) {
        ScrollRig rig(100000);
        double now = 0;
        SlowPaints paints{c.slowMilliseconds};
        rig.document->painted = [&] { now += paints.cost() / 1000; };
        Fling fling(rig.area, [&now] { return now; });
        constexpr double tick = Fling::frameMilliseconds / 1000.0;
        for (std::uint64_t seen = 0; seen < 400;) {
            now = std::max(now, static_cast<double>(seen + 1) * tick + 0.0002);
            const auto latest = static_cast<std::uint64_t>(now / tick);
            fling.ticked(latest - seen);
            seen = latest;
        }
        ASSERT_GT(paints.paints, 300) << c.slowMilliseconds;
        const Object record = ScrollBench::flingRecord("scroll", fling.measurement(), 60);
        EXPECT_EQ(record.at("lateFrames"), ResultValue(paints.slow)) << c.slowMilliseconds;
        EXPECT_EQ(record.at("msP99"), ResultValue(c.p99)) << c.slowMilliseconds;
        EXPECT_EQ(record.at("msLateMax"),
                  ResultValue(paints.slow > 0 ? BenchStatistics::rounded(c.slowMilliseconds + 0.2 - 8) : 0.0))
            << c.slowMilliseconds;
        const auto hitches = std::get<std::int64_t>(record.at("hitches").value);
        EXPECT_EQ(hitches, c.slowMilliseconds > 16 ? paints.slow : 0) << c.slowMilliseconds;
    }
}

// The real clock and a real slow paint: every tenth paint holds the thread 12 ms. However busy
// the machine, such a frame cannot finish by its due tick, 8 ms after the tick it began for.
TEST(Fling, ARunWithASlowPaintCountsItsFramesLateAndTheirIntervalsAsTwoTicks)
{
    ScrollRig rig(100000);
    SlowPaints paints{12};
    bool running = false;
    rig.document->painted = [&] {
        if (running) {
            holdThread(paints.cost());
        }
    };
    Fling fling(rig.area);
    running = true;
    const Fling::Measurement measured = QCoro::waitFor(fling.run(1.5));
    running = false;

    // The idle clock was checked before the frames, and the run ended at its end.
    EXPECT_GE(measured.clockLateness.size(), 10U);
    EXPECT_LE(measured.intervals.size(), 1500 / Fling::frameMilliseconds + 1U);
    // However starved the thread, a second and a half holds a few of them.
    ASSERT_GE(paints.slow, 3);
    const Object record = ScrollBench::flingRecord("scroll", measured, 60);
    EXPECT_GE(std::get<std::int64_t>(record.at("lateFrames").value), paints.slow);
    EXPECT_GE(std::get<double>(record.at("msP99").value), 16.0);
    for (const double interval : measured.intervals) {
        EXPECT_EQ(std::fmod(interval, Fling::frameMilliseconds), 0.0) << interval;
    }
    // The clock stopped with the run: no frames come after it.
    const std::size_t frames = measured.lateness.size();
    test::spin(100);
    EXPECT_EQ(fling.measurement().lateness.size(), frames);
}

TEST(ScrollBench, FlingRecordCountsHitchesInMeasuringOrderAndTakesTheStatisticsSorted)
{
    // Two ticks measured on a clock in seconds can come to a hair over 16 ms, which is no hitch.
    const double start = 12345.678;
    const double twoTicks = ((start + 5 * 0.008) - (start + 3 * 0.008)) * 1000;
    ASSERT_GT(twoTicks, 16.0);
    Fling::Measurement measured{{8.3, twoTicks, 16.1, 8.0, 40.04}, {-7.5, 0.04, -2, 4.26, 12}, {0.1, 0.34, 2.0}};
    EXPECT_EQ(ScrollBench::flingRecord("scroll", measured, 60), (Object{{"mode", "scroll"},
                                                                        {"frames", 5},
                                                                        {"maxFPS", 60},
                                                                        {"hitches", 2},
                                                                        {"hitchAt", ResultValue::Array{2, 4}},
                                                                        {"msMedian", 16.0},
                                                                        {"msP99", 16.1},
                                                                        {"msMax", 40.0},
                                                                        {"lateFrames", 3},
                                                                        {"msLateMedian", 4.3},
                                                                        {"msLateMax", 12.0},
                                                                        {"msClockLateMedian", 0.3},
                                                                        {"msClockLateP99", 0.3},
                                                                        {"msClockLateMax", 2.0}}));
    EXPECT_EQ(ScrollBench::flingRecord("scroll-grid", {{8.26}, {-1}, {}}, 0), (Object{{"mode", "scroll-grid"},
                                                                                      {"frames", 1},
                                                                                      {"maxFPS", 0},
                                                                                      {"hitches", 0},
                                                                                      {"hitchAt", ResultValue::Array{}},
                                                                                      {"msMedian", 8.3},
                                                                                      {"msP99", 8.3},
                                                                                      {"msMax", 8.3},
                                                                                      {"lateFrames", 0},
                                                                                      {"msLateMedian", 0.0},
                                                                                      {"msLateMax", 0.0},
                                                                                      {"msClockLateMedian", 0.0},
                                                                                      {"msClockLateP99", 0.0},
                                                                                      {"msClockLateMax", 0.0}}));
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
