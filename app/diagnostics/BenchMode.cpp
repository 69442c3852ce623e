/*
 * Picks the benchmark for a "--bench" mode and runs it. benchmarks lists each mode with how it is
 * matched and whether the library must be loaded first. run takes the first entry that answers the
 * mode, waits for the library when that entry asks for it, then hands the songs and mode to the
 * body. runIfAsked prints the body's result as one "BENCH " line.
 */
#include "app/diagnostics/BenchMode.h"

#include "app/diagnostics/ResultLine.h"
#include "app/diagnostics/ScrollBench.h"
#include "app/diagnostics/SelfTest.h"
#include "app/store/AppStore.h"
#include "app/store/TaskHandle.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace qf {

// One benchmark: the modes it answers, whether the runner first waits for a library that is not
// empty, and its body.
struct BenchMode::Benchmark {
    // exact compares the whole mode, prefix compares only its beginning, and any answers every
    // mode.
    enum class Match { exact, prefix, any };
    using Body = std::function<QCoro::Task<ResultValue::Object>(AppStore&, std::vector<Track>, std::string)>;

    std::string_view name;
    Match match = Match::exact;
    bool afterLibrary = true;
    Body body;

    bool answers(std::string_view mode) const
    {
        switch (match) {
        case Match::exact:
            return mode == name;
        case Match::prefix:
            return mode.starts_with(name);
        case Match::any:
            break;
        }
        // Reached only for Match::any.
        return true;
    }
};

std::vector<BenchMode::Benchmark> BenchMode::benchmarks()
{
    using Match = Benchmark::Match;
    // Order matters because run takes the first entry that answers. The catch-all stays last, so
    // it only receives modes no earlier entry claimed. The "click" prefix covers "click-catalog"
    // and "click-prepared".
    return {
        // The search benchmark waits for the library itself.
        {"search", Match::exact, false, searchBench},
        // The scroll benchmarks wait for the library themselves.
        {"scroll", Match::exact, false,
         [](AppStore& store, std::vector<Track>, std::string) { return ScrollBench::run(store); }},
        {"scroll-grid", Match::exact, false,
         [](AppStore& store, std::vector<Track>, std::string) { return ScrollBench::grid(store); }},
        {"controls", Match::exact, true, controlsBench},
        {"pages", Match::exact, true,
         [](AppStore& store, std::vector<Track>, std::string) { return ScrollBench::pages(store); }},
        {"reopen", Match::exact, true,
         [](AppStore& store, std::vector<Track>, std::string) { return ScrollBench::reopen(store); }},
        {"click", Match::prefix, true, clickBench},
        // Onboarding has no library to wait for; the others wait in the benchmark.
        {"cpu-", Match::prefix, false, quietBench},
        // Play-start: every other mode, "playing-artwork" among them.
        {"", Match::any, true, playStartBench},
    };
}

void BenchMode::runIfAsked(AppStore& store)
{
    const std::optional<QString> mode = SelfTest::argument(QCoreApplication::arguments(), QStringLiteral("--bench"));
    if (!mode) {
        return;
    }
    // The store is captured through a QPointer and checked before the run starts. If the store is
    // already gone by then, nothing is run or printed.
    TaskHandle::launch([store = QPointer<AppStore>(&store), mode = mode->toStdString()](TaskHandle) -> QCoro::Task<> {
        if (store) {
            const ResultValue::Object result = co_await run(*store, mode);
            ResultLine::print("BENCH ", result);
        }
    });
}

QCoro::Task<ResultValue::Object> BenchMode::run(AppStore& store, std::string mode)
{
    const std::vector<Benchmark> known = benchmarks();
    // Always finds an entry, because the last benchmark answers any mode.
    const Benchmark& benchmark =
        *std::find_if(known.begin(), known.end(), [&](const Benchmark& candidate) { return candidate.answers(mode); });
    std::vector<Track> songs;
    if (benchmark.afterLibrary) {
        co_await waitForLibrary(store);
        // The songs are copied out of the state after the wait. An empty library ends the run with
        // an error result before the body is called.
        songs = store.state().library->songs;
        if (songs.empty()) {
            co_return ResultValue::Object{{"mode", mode}, {"error", "empty library"}};
        }
    }
    // Entries with afterLibrary false receive an empty song list.
    ResultValue::Object result = co_await benchmark.body(store, std::move(songs), mode);
    co_return result;
}

} // namespace qf
