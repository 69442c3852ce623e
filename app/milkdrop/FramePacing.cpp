/*
 * Computes one frame's period from a refresh rate and when the frame after a given one is due.
 */
#include "app/milkdrop/FramePacing.h"

#include <cmath>

namespace qf {

FramePacing::Clock::duration FramePacing::period(double refreshHz)
{
    // NaN, infinities and rates below 1 Hz all fall back to 60 Hz, so the division never goes by
    // zero or by a tiny rate.
    const double hz = std::isfinite(refreshHz) && refreshHz >= 1.0 ? refreshHz : fallbackHz;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

FramePacing::Clock::time_point FramePacing::nextDue(Clock::time_point due, Clock::time_point now,
                                                    Clock::duration period)
{
    const Clock::time_point next = due + period;
    // Due at 100 ms with a 16 ms period and now at 130 ms: 116 has passed, so the answer is 130.
    return next < now ? now : next;
}

} // namespace qf
