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

    // Milliseconds from the route's navigation, sent from Home, to the end of the pass that shows
    // it; for a collection page, to the end of the pass after its tracks arrived (waiting at most
    // about 5 s for them).
    static QCoro::Task<double> timedNavigation(AppStore& store, Route route);
};

} // namespace qf
