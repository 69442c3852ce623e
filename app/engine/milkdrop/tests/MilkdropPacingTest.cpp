/*
 * Checks the frame-pacing rules and the watchdog: period() turns a refresh rate into one frame's
 * length, with 60 Hz standing in for rates that cannot be used; nextDue lets at most one frame
 * through per period and does not make up for a late frame; the watchdog calls its callback once
 * when a started frame does not end in time, and never for frames that do.
 */
#include "app/engine/milkdrop/FramePacing.h"
#include "app/engine/milkdrop/MilkdropWatchdog.h"
#include "app/store/tests/StoreFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace qf {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacing::Clock;

TEST(FramePacing, APeriodIsOneRefreshAndAnUnknownRateIsSixtyHertz)
{
    EXPECT_EQ(FramePacing::period(50.0), 20ms);
    EXPECT_EQ(FramePacing::period(144.0), std::chrono::duration_cast<Clock::duration>(1s) / 144);
    // Zero, negative, below one hertz, NaN and infinite rates all give the 60 Hz period.
    for (const double unknown : {0.0, -60.0, 0.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(FramePacing::period(unknown), FramePacing::period(60.0)) << unknown;
    }
}

TEST(FramePacing, FramesFollowTheClockAndALateOneIsNotMadeUpFor)
{
    const Clock::time_point start(10s);
    const Clock::duration period = 20ms;
    // However quickly frames come back, a second holds at most one frame per period.
    Clock::time_point due = FramePacing::nextDue(Clock::time_point(), start, period);
    EXPECT_EQ(due, start);
    int frames = 0;
    for (Clock::time_point now = start; now < start + 1s; now = due) {
        // Every frame comes back 1 ms after it was asked for, yet the next is still due a full
        // period after the last due time: 1 s / 20 ms = 50 frames.
        due = FramePacing::nextDue(due, now + 1ms, period);
        ++frames;
    }
    EXPECT_EQ(frames, 50);
    // A frame that took three periods: the next one is due at once, then a period later.
    const Clock::time_point late = due + 3 * period;
    due = FramePacing::nextDue(due, late, period);
    EXPECT_EQ(due, late);
    EXPECT_EQ(FramePacing::nextDue(due, late + 5ms, period), late + period);
}

TEST(MilkdropWatchdog, ActsOnceWhenAFrameDoesNotComeBack)
{
    std::atomic<int> stalls{0};
    MilkdropWatchdog watchdog([&stalls] { ++stalls; }, 50ms);
    watchdog.frameStarted();
    ASSERT_TRUE(test::waitUntil([&] { return stalls.load() == 1; }, 10000));
    watchdog.frameEnded();
    watchdog.frameStarted();
    // The second frame stays unfinished for four times the limit and the count stays at one.
    test::spin(200);
    EXPECT_EQ(stalls.load(), 1);
}

TEST(MilkdropWatchdog, FramesThatComeBackAreNoStall)
{
    std::atomic<int> stalls{0};
    {
        // With a one-hour limit no frame can stall, and the watchdog is destroyed right after its
        // last frame ends.
        MilkdropWatchdog watchdog([&stalls] { ++stalls; }, 1h);
        for (int frame = 0; frame < 100; ++frame) {
            watchdog.frameStarted();
            watchdog.frameEnded();
        }
    }
    EXPECT_EQ(stalls.load(), 0);
}

} // namespace
} // namespace qf
