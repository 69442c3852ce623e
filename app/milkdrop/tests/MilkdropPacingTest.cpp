#include "app/milkdrop/FrameCost.h"
#include "app/milkdrop/FramePacing.h"
#include "app/milkdrop/MilkdropRenderPlan.h"
#include "app/milkdrop/MilkdropWatchdog.h"
#include "app/store/tests/StoreFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace qf {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacing::Clock;

TEST(FramePacing, APeriodIsOneRefreshAndAnUnknownRateIsSixtyHertz)
{
    EXPECT_EQ(FramePacing::period(50.0), 20ms);
    EXPECT_EQ(FramePacing::period(144.0), std::chrono::duration_cast<Clock::duration>(1s) / 144);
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

TEST(FrameCost, TheFirstShownFrameIsChargedNothingTheNextSetsTheAverageAndEachLaterOneMovesItAnEighth)
{
    FrameCost cost;
    Clock::duration used = 5s; // the process's start, before its first frame
    const auto shown = [&](Clock::duration frame) {
        used += frame;
        cost.frameShown(used);
        return cost.average();
    };
    EXPECT_EQ(shown(0ms), std::nullopt);
    EXPECT_EQ(shown(10ms), 10ms);
    EXPECT_EQ(shown(10ms), 10ms);
    // A preset's slow first frame moves the average by an eighth of the difference, and frames
    // as cheap as before bring it back an eighth of the way each.
    EXPECT_EQ(shown(410ms), 60ms);
    EXPECT_EQ(shown(10ms), 53750us);
    EXPECT_EQ(shown(10ms), 48281250ns);
    // A cheaper frame pulls it down as a dearer one pushes it up.
    FrameCost falling;
    falling.frameShown(1s);
    falling.frameShown(1s + 90ms);
    falling.frameShown(1s + 100ms);
    EXPECT_EQ(falling.average(), 80ms);
}

TEST(MilkdropRenderPlan, SoftwareRasterisersRenderSmallerAndSlowerThanTheirCostWouldHardwareKeepsFullSizeAndRate)
{
    using Size = MilkdropRenderPlan::Size;
    const Clock::duration display = FramePacing::period(60.0);
    struct Case {
        std::string_view renderer;
        Size window;
        std::optional<Clock::duration> frameCost;
        MilkdropRenderPlan expected;
    };
    const Case cases[] = {
        // Hardware: the window's size at the display's rate, however much a frame costs.
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
         {1920, 1200},
         40ms,
         {{1920, 1200}, display}},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", {800, 480}, std::nullopt, {{800, 480}, display}},
        {"", {800, 480}, 40ms, {{800, 480}, display}},
        // Software: a sixth of the default window's pixels, the display's rate until measured.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", {800, 480}, std::nullopt, {{327, 196}, display}},
        // Software: as many pixels at any shape, and frames no more often than a fifth of a core allows.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", {1920, 1200}, 10ms, {{320, 200}, 50ms}},
        {"softpipe", {3840, 600}, 5ms, {{640, 100}, 25ms}},
        // Software: a window already small keeps its size; a cheap frame keeps the display's rate.
        {"Software Rasterizer", {320, 200}, 2ms, {{320, 200}, display}},
        {"Mesa SWRAST", {300, 200}, 4ms, {{300, 200}, 20ms}},
        // A window not laid out yet is left as it is.
        {"llvmpipe", {0, 0}, 10ms, {{0, 0}, display}},
    };
    for (const Case& c : cases) {
        const MilkdropRenderPlan plan = MilkdropRenderPlan::choose(c.renderer, c.window, display, c.frameCost);
        EXPECT_EQ(plan.renderSize, c.expected.renderSize) << c.renderer << " " << c.window.width;
        EXPECT_EQ(plan.interval, c.expected.interval) << c.renderer << " " << c.window.width;
    }
}

TEST(MilkdropWatchdog, ActsOnceWhenAFrameDoesNotComeBack)
{
    std::atomic<int> stalls{0};
    MilkdropWatchdog watchdog([&stalls] { ++stalls; }, 50ms);
    watchdog.frameStarted();
    ASSERT_TRUE(test::waitUntil([&] { return stalls.load() == 1; }, 60000));
    watchdog.frameEnded();
    watchdog.frameStarted();
    test::spin(200);
    EXPECT_EQ(stalls.load(), 1);
}

TEST(MilkdropWatchdog, FramesThatComeBackAreNoStall)
{
    std::atomic<int> stalls{0};
    {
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
