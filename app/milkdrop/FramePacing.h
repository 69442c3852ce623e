#pragma once

#include <chrono>

namespace qf {

// When the MilkDrop window draws its next frame: at the display's refresh rate, kept by the clock,
// so that swaps which do not wait for the display (software OpenGL, virtual or remote displays)
// do not make it draw as fast as it can.
struct FramePacing {
    using Clock = std::chrono::steady_clock;

    // The rate assumed when the display does not tell its own.
    static constexpr double fallbackHz = 60.0;

    // One frame's time at the refresh rate; at 60 Hz for a rate below 1 Hz or not a number.
    static Clock::duration period(double refreshHz);
    // When the frame after one that was due at `due` is due: a period later, or now when that
    // time has passed already (a late frame is not made up for with a burst).
    static Clock::time_point nextDue(Clock::time_point due, Clock::time_point now, Clock::duration period);
};

} // namespace qf
