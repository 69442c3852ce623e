/*
 * Times the search screen as a user would type into it. After the library is ready and the search
 * route has painted, it types each picked title one grapheme at a time, timing every keystroke up
 * to the painted result. It then waits for the catalog search to answer and times it from the last
 * keystroke to the painted answer, before clearing the field. The keystroke and catalog samples
 * are summarised together, and a catalog that times out or fails ends the whole run with an error
 * object naming the query.
 */
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/BenchPicks.h"
#include "app/diagnostics/BenchStatistics.h"
#include "app/diagnostics/PaintedPass.h"
#include "app/store/AppStore.h"
#include "app/store/RunLoopPass.h"

#include <qcoro/qcorotimer.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

// 1000 looks 2 ms apart bound the wait at about 2 seconds of sleeping, plus whatever the event
// loop adds to each sleep.
constexpr int catalogLooks = 1000;

// Until the catalog search of the query has answered, looking every 2 ms, at most 1000 times;
// whether it answered.
QCoro::Task<bool> catalogAnswered(const AppStore& store)
{
    // A search that is not pending on entry returns true at once, without sleeping.
    for (int look = 0; look < catalogLooks && store.state().search.catalogPending; ++look) {
        co_await QCoro::sleepFor(2ms);
    }
    co_return !store.state().search.catalogPending;
}

} // namespace

QCoro::Task<ResultValue::Object> BenchMode::searchBench(AppStore& store, std::vector<Track>, std::string mode)
{
    co_await waitForLibrary(store);
    // The songs are read from the store only after the library wait, so the benchmark sees the
    // indexed library.
    const std::vector<Track> songs = store.state().library->songs;
    if (songs.empty()) {
        co_return ResultValue::Object{{"mode", mode}, {"error", "empty library"}};
    }
    // The route is shown and painted before any timing, so the search screen's first layout is not
    // counted in the first keystroke.
    store.send(Action::Navigate{Route::Search{}});
    co_await PaintedPass::end();

    std::vector<double> keystrokes;
    std::vector<double> catalog;
    for (const std::string& title : BenchPicks::searchTitles(songs)) {
        const std::vector<std::string> queries = BenchPicks::typedQueries(title);
        // An empty title types nothing, so there is no keystroke to time its catalog answer from.
        if (queries.empty()) {
            continue;
        }
        double lastKeystroke = 0;
        for (const std::string& query : queries) {
            // Reset for every query, so the catalog time below runs from the last and longest
            // query sent.
            lastKeystroke = RunLoopPass::uptime();
            store.send(Action::SearchChanged{query});
            co_await PaintedPass::end();
            // Uptime is in seconds, so 0.0123 s between send and paint is stored as 12.3 ms.
            keystrokes.push_back((RunLoopPass::uptime() - lastKeystroke) * 1000);
        }
        const bool answered = co_await catalogAnswered(store);
        // The time a wait ran out at is the wait's own bound, no answer's.
        if (!answered) {
            co_return ResultValue::Object{{"mode", mode},
                                          {"error", "the catalog search for \"" + queries.back() +
                                                        "\" did not answer within " + std::to_string(catalogLooks) +
                                                        " looks 2 ms apart"}};
        }
        // A failed search answers at once: its time is no catalog answer.
        if (const std::optional<std::string>& failure = store.state().search.catalogFailure) {
            co_return ResultValue::Object{
                {"mode", mode}, {"error", "the catalog search for \"" + queries.back() + "\" failed: " + *failure}};
        }
        // The answer is painted before the time is read, so the catalog sample includes drawing
        // the results.
        co_await PaintedPass::end();
        catalog.push_back((RunLoopPass::uptime() - lastKeystroke) * 1000);
        // Clearing the field between titles makes the next title's first character start a fresh
        // search; this clearing is not timed.
        store.send(Action::SearchChanged{""});
        co_await PaintedPass::end();
    }

    const std::optional<BenchStatistics::Summary> typed = BenchStatistics::summary(keystrokes);
    const std::optional<BenchStatistics::Summary> answered = BenchStatistics::summary(catalog);
    // Each title with queries adds to both lists or ends the run, so the two are empty together,
    // only when no title gave a query.
    if (!typed || !answered) {
        co_return ResultValue::Object{{"mode", mode}, {"error", "no titles to type"}};
    }
    co_return ResultValue::Object{
        {"mode", mode},
        {"songs", static_cast<std::int64_t>(songs.size())},
        {"keystrokes", static_cast<std::int64_t>(keystrokes.size())},
        {"msMedian", typed->median},
        {"msP95", typed->p95},
        {"msMax", typed->max},
        {"catalogMedian", answered->median},
        {"catalogP95", answered->p95},
    };
}

} // namespace qf
