#pragma once

#include "platform/signpost/Signposter.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <utility>

namespace qf {

// Times the phases of one load on the monotonic clock, each also a signpost interval, and keeps
// their durations in milliseconds with one decimal.
class PhaseClock {
public:
    using Phases = std::map<std::string, double>;

    explicit PhaseClock(Signposter& signposter = Signposter::shared()) : signposter_(signposter) {}

    // Runs the body (a callable giving a task) as the named phase; records its duration whether it
    // succeeds or fails, then passes its value or failure on. A name timed twice keeps the later value.
    template <typename Body> auto time(std::string name, Body body) -> decltype(body())
    {
        const auto start = std::chrono::steady_clock::now();
        const Signposter::IntervalId interval = signposter_.beginInterval(name);
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<typename decltype(body())::value_type>) {
                co_await body();
                finish(name, interval, start);
                co_return;
            } else {
                auto value = co_await body();
                finish(name, interval, start);
                co_return value;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        finish(name, interval, start);
        std::rethrow_exception(failure);
    }

    const Phases& phases() const { return phases_; }

    // Whole tenths of a millisecond, halves away from zero.
    static double roundedMilliseconds(std::int64_t nanoseconds);

private:
    void finish(const std::string& name, Signposter::IntervalId interval, std::chrono::steady_clock::time_point start);

    Signposter& signposter_;
    Phases phases_;
};

} // namespace qf
