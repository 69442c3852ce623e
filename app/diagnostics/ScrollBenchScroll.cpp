/*
 * Runs fling benchmarks on scroll views and turns the fling's frame timings into a result object.
 * run puts 10,000 synthetic tracks into a song table in a top-level window of its own; grid uses
 * the main window's albums grid, picking its widest visible scroll view. Both wait for the library
 * and stage, bring the window to the front, wait a second, fling for 10 s inside a signpost
 * interval and add a rows or albums count to flingRecord's statistics. The widget search helpers
 * walk child trees depth-first, parent before children.
 */
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/diagnostics/Fling.h"
#include "app/diagnostics/ScrollBench.h"
#include "app/diagnostics/SelfTest.h"
#include "app/store/AppStore.h"
#include "platform/signpost/Signposter.h"

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <iterator>

namespace qf {
namespace {

using namespace std::chrono_literals;

constexpr int syntheticRows = 10000;
constexpr double flingSeconds = 10;
constexpr double hitchMilliseconds = 16;

// The screen's refresh rate rounded to whole frames, e.g. 59.94 Hz gives 60; 0 without a window,
// handle or screen.
int maximumFramesPerSecond(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    const QScreen* screen = handle ? handle->screen() : nullptr;
    return screen ? qRound(screen->refreshRate()) : 0;
}

void collect(const QMetaObject& type, QWidget* view, std::vector<QWidget*>& found)
{
    // inherits also matches subclasses, and the view itself is tested before its children.
    if (view->metaObject()->inherits(&type)) {
        found.push_back(view);
    }
    // Children that are not widgets are skipped together with their own children.
    for (QObject* child : view->children()) {
        if (auto* childView = qobject_cast<QWidget*>(child)) {
            collect(type, childView, found);
        }
    }
}

void bringToFront(QWidget& window)
{
    // Shown, raised and activated so the window is on screen and on top while it is measured.
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

std::vector<Track> ScrollBench::syntheticTracks(int count)
{
    std::vector<Track> tracks;
    // A negative count reserves nothing and the loop below makes no tracks.
    tracks.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int n = 0; n < count; ++n) {
        const std::string number = std::to_string(n);
        // Values cycle with n: artist names repeat every 300 tracks and album names every 900; for
        // n = 1234 the fifth argument is 1234 % 120 + 150 = 184 and the last is 1234 % 14 + 1 = 3.
        tracks.emplace_back(ItemRef::catalog("synthetic-" + number), "Synthetic song " + number,
                            "Artist " + std::to_string(n % 300), "Album " + std::to_string(n % 900),
                            static_cast<double>(n % 120 + 150), std::nullopt, std::int64_t{n % 14 + 1});
    }
    return tracks;
}

std::vector<QWidget*> ScrollBench::all(const QMetaObject& type, QWidget* start)
{
    std::vector<QWidget*> found;
    if (start) {
        collect(type, start, found);
    }
    return found;
}

QAbstractScrollArea* ScrollBench::widest(QWidget* start)
{
    // Only a strictly wider view replaces the choice, so of equally wide views the first in
    // depth-first order is kept.
    QWidget* chosen = nullptr;
    for (QWidget* view : all(QAbstractScrollArea::staticMetaObject, start)) {
        // A screen the window no longer shows may wait for deletion; it draws nothing to measure.
        if (view->isVisible() && (!chosen || view->width() > chosen->width())) {
            chosen = view;
        }
    }
    // The cast holds because all only returns QAbstractScrollArea subclasses; null when none is
    // visible.
    return static_cast<QAbstractScrollArea*>(chosen);
}

ResultValue::Object ScrollBench::flingRecord(std::string mode, const Fling::Measurement& measured, int maxFPS)
{
    const std::vector<double>& intervals = measured.intervals;
    // No summary means no intervals, so no frames were seen.
    const std::optional<BenchStatistics::Summary> summary = BenchStatistics::summary(intervals);
    if (!summary) {
        return {{"mode", std::move(mode)}, {"error", "no display frames (display asleep?)"}};
    }
    ResultValue::Array hitchAt;
    for (std::size_t position = 0; position < intervals.size(); ++position) {
        // To the tenth the figures are given in, so that two ticks' worth is not a hitch by rounding.
        if (BenchStatistics::rounded(intervals[position]) > hitchMilliseconds) {
            // The interval's index is recorded, not its length.
            hitchAt.emplace_back(static_cast<std::int64_t>(position));
        }
    }
    std::vector<double> late;
    // Only positive lateness counts as late; frames on time or early are left out of the summary.
    std::copy_if(measured.lateness.begin(), measured.lateness.end(), std::back_inserter(late),
                 [](double lateness) { return lateness > 0; });
    // An empty list gives a default Summary rather than an error, so a run with no late frames
    // still reports.
    const BenchStatistics::Summary lateness = BenchStatistics::summary(late).value_or(BenchStatistics::Summary{});
    const BenchStatistics::Summary clock =
        BenchStatistics::summary(measured.clockLateness).value_or(BenchStatistics::Summary{});
    return {
        {"mode", std::move(mode)},
        {"frames", static_cast<std::int64_t>(intervals.size())},
        {"maxFPS", maxFPS},
        {"hitches", static_cast<std::int64_t>(hitchAt.size())},
        {"hitchAt", std::move(hitchAt)},
        {"msMedian", summary->median},
        {"msP99", summary->p99},
        {"msMax", summary->max},
        {"lateFrames", static_cast<std::int64_t>(late.size())},
        {"msLateMedian", lateness.median},
        {"msLateMax", lateness.max},
        {"msClockLateMedian", clock.median},
        {"msClockLateP99", clock.p99},
        {"msClockLateMax", clock.max},
    };
}

QCoro::Task<ResultValue::Object> ScrollBench::fling(QAbstractScrollArea& scroll, QWidget& window, std::string mode)
{
    // Through the QPointer the refresh rate is read only if the window still exists; otherwise
    // data() is null and maxFPS is 0.
    const QPointer<QWidget> held(&window);
    Fling driver(scroll);
    Signposter& signposter = Signposter::shared();
    // The interval brackets only the fling, so a profiler sees just its 10 s.
    const Signposter::IntervalId interval = signposter.beginInterval("Scroll bench");
    const Fling::Measurement measured = co_await driver.run(flingSeconds);
    signposter.endInterval("Scroll bench", interval);
    co_return flingRecord(std::move(mode), measured, maximumFramesPerSecond(held.data()));
}

QCoro::Task<ResultValue::Object> ScrollBench::run(AppStore& store)
{
    co_await BenchMode::waitForLibrary(store);
    co_await BenchMode::waitForStage(store);
    const std::vector<Track> tracks = syntheticTracks(syntheticRows);

    // Deleted when closed: after the run, or by the user when the run left it open.
    auto* made = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    made->setAttribute(Qt::WA_DeleteOnClose);
    // A fixed 960 by 720 frame at (80, 80) gives every run the same area to scroll.
    made->setGeometry(80, 80, 960, 720);
    auto* column = new QVBoxLayout(made);
    column->setContentsMargins(0, 0, 0, 0);
    // Without makeSongTable the window stays empty and the search below finds no scroll view.
    if (makeSongTable) {
        column->addWidget(makeSongTable(tracks));
    }
    const QPointer<QWidget> window(made);
    bringToFront(*made);
    // Waits 1 s after showing the window before searching it and flinging.
    co_await QCoro::sleepFor(1s);

    // window converts to its raw pointer, null if the window was closed during the wait; findView
    // then finds nothing.
    auto* scroll =
        qobject_cast<QAbstractScrollArea*>(SelfTest::findView(QAbstractScrollArea::staticMetaObject, window));
    if (!scroll) {
        co_return ResultValue::Object{{"mode", "scroll"}, {"error", "no scroll view"}};
    }
    // Named before it is awaited on: GCC 12 destroys a temporary in a co_await's full-expression twice.
    const std::string mode = "scroll";
    ResultValue::Object record = co_await fling(*scroll, *window, mode);
    // Closing the window during the fling deletes it and nulls the QPointer, so it is closed here
    // only if it still exists.
    if (window) {
        window->close();
    }
    // Added to an error record from flingRecord as well.
    record.insert_or_assign("rows", syntheticRows);
    co_return record;
}

QCoro::Task<ResultValue::Object> ScrollBench::grid(AppStore& store)
{
    co_await BenchMode::waitForLibrary(store);
    co_await BenchMode::waitForStage(store);
    // Navigation is sent before the 1 s wait, so the grid is the page shown when the scroll view
    // is searched.
    store.send(Action::Navigate{Route::Library{LibraryTab::albums}});
    const QPointer<QWidget> window(SelfTest::mainWindow());
    if (!window) {
        co_return ResultValue::Object{{"mode", "scroll-grid"}, {"error", "no main window"}};
    }
    bringToFront(*window);
    co_await QCoro::sleepFor(1s);

    auto* main = qobject_cast<QMainWindow*>(window.data());
    // Only the central widget is searched when the window is a QMainWindow; any other window is
    // searched whole.
    QAbstractScrollArea* scroll = widest(main ? main->centralWidget() : window.data());
    if (!scroll) {
        co_return ResultValue::Object{{"mode", "scroll-grid"}, {"error", "no scroll view"}};
    }
    // An empty grid scrolls nothing: its frames would measure the empty page.
    if (store.state().library->albums.empty()) {
        const std::optional<std::string>& failure = store.state().libraryLoad.failure;
        co_return ResultValue::Object{
            {"mode", "scroll-grid"},
            {"error", "the library has no albums to scroll" + (failure ? " (" + *failure + ")" : std::string())}};
    }
    const std::string mode = "scroll-grid";
    ResultValue::Object record = co_await fling(*scroll, *window, mode);
    // The album count is read after the fling and added to the record as with rows in run.
    record.insert_or_assign("albums", static_cast<std::int64_t>(store.state().library->albums.size()));
    co_return record;
}

} // namespace qf
