#pragma once

#include "app/diagnostics/ResultValue.h"
#include "core/Route.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace qf {

class AppStore;

// Benchmarks of the main window's pages, driven through the store. Keeps nothing between runs.
struct ScrollBench {
    // Home to the library's Songs tab, then Home to each of the first ten album pages.
    static QCoro::Task<ResultValue::Object> pages(AppStore& store);
    // The first 60 album covers loaded twice, Home to the albums grid after that, and Home to
    // each of the first five Home tiles.
    static QCoro::Task<ResultValue::Object> reopen(AppStore& store);

    // The user interface's count of artwork views found blank although the cache held their
    // cover. The shell points it at that count, so the diagnostics need not know the views; none
    // before it did (the benchmark then reports 0).
    static inline int* blankWhileCached = nullptr;

    // Milliseconds from the route's navigation, sent from Home, to the end of the pass that shows
    // it; for a collection page, to the end of the pass after its tracks arrived (waiting at most
    // about 5 s for them).
    static QCoro::Task<double> timedNavigation(AppStore& store, Route route);
};

} // namespace qf
