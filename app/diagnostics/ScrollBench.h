#pragma once

#include "app/diagnostics/Fling.h"
#include "app/diagnostics/ResultValue.h"
#include "core/Route.h"
#include "core/Track.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QMetaObject;
class QWidget;

namespace qf {

class AppStore;

// Benchmarks of scrolling and of the main window's pages, driven through the store. Keeps nothing
// between runs.
struct ScrollBench {
    // A song table of 10,000 synthetic tracks in a window of its own, flung for 10 s.
    static QCoro::Task<ResultValue::Object> run(AppStore& store);
    // The main window's albums grid, flung for 10 s.
    static QCoro::Task<ResultValue::Object> grid(AppStore& store);
    // Flings the scroll view of the window and returns "mode" with the frame statistics, or
    // "error" when the clock gave no frames.
    static QCoro::Task<ResultValue::Object> fling(QAbstractScrollArea& scroll, QWidget& window, std::string mode);
    // "mode", then the statistics of a fling's frame intervals, or "error" without any. An interval
    // longer than 16 ms (to a tenth) is a hitch. Beside them, the frames finished after their due
    // tick and how late they were, and the idle clock's own lateness in waking the thread.
    static ResultValue::Object flingRecord(std::string mode, const Fling::Measurement& measured, int maxFPS);

    // The synthetic tracks of "scroll", numbered from 0.
    static std::vector<Track> syntheticTracks(int count);
    // Every widget of the type (or a subclass) in the tree under start, start included, in
    // depth-first child order; none without a start.
    static std::vector<QWidget*> all(const QMetaObject& type, QWidget* start);
    // The shown scroll view under start that is strictly wider than those before it.
    static QAbstractScrollArea* widest(QWidget* start);

    // Makes the song table "scroll" flings, showing the tracks with their albums, as a widget to
    // place in the benchmark's window. The shell sets it, so the diagnostics need not know the
    // views; without it the window holds no table and the run reports "no scroll view".
    static inline std::function<QWidget*(const std::vector<Track>&)> makeSongTable;

    // Home to the library's Songs tab, then Home to each of the first ten album pages.
    static QCoro::Task<ResultValue::Object> pages(AppStore& store);
    // The first 60 album covers loaded twice, Home to the albums grid after that, and Home to
    // each of the first five Home tiles.
    static QCoro::Task<ResultValue::Object> reopen(AppStore& store);

    // The user interface's counts of covers shown blank although the cache held them: the
    // artwork views' and the tile grids'. The shell points them at those counts, so the
    // diagnostics need not know the views; none before it did (the benchmark then reports 0).
    static inline std::vector<int*> blankWhileCached;

    // Milliseconds from the route's navigation, sent from Home, to the end of the pass that shows
    // it; for a collection page, to the end of the pass after its tracks arrived. None when a
    // collection's tracks did not load: their load failed, or they did not come within about 5 s.
    static QCoro::Task<std::optional<double>> timedNavigation(AppStore& store, Route route);
};

} // namespace qf
