/*
 * Ends a phase's signpost interval and stores its elapsed time under its name, rounded to tenths
 * of a millisecond.
 */
#include "app/engine/PhaseClock.h"

namespace qf {

double PhaseClock::roundedMilliseconds(std::int64_t nanoseconds)
{
    constexpr std::int64_t tenth = 100000;
    const std::int64_t half = nanoseconds < 0 ? -tenth / 2 : tenth / 2;
    // Example: 1,234,560 ns plus 50,000 divides to 12, giving 1.2 ms. −150,000 ns minus 50,000
    // divides to −2, giving −0.2 ms.
    return static_cast<double>((nanoseconds + half) / tenth) / 10.0;
}

void PhaseClock::finish(const std::string& name, Signposter::IntervalId interval,
                        std::chrono::steady_clock::time_point start)
{
    signposter_.endInterval(name, interval);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    phases_[name] = roundedMilliseconds(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

} // namespace qf
