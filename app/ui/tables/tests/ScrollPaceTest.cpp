/*
 * Tests that ScrollPace counts a scroll as a fling only when its recent moves are fast and steady.
 * Each case feeds equal steps at a fixed interval from a clock point one hour in, checks the
 * verdict at the last step, and then requires no fling at settlesAt().
 */
#include "app/ui/tables/ScrollPace.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qf {
namespace {

using namespace std::chrono_literals;

TEST(ScrollPace, OnlyASteadyFastScrollIsAFling)
{
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        int stepPixels;
        std::chrono::milliseconds every;
        int steps;
        bool flinging;
    };
    for (const Case& c : {Case{"6000 px/s", 48, 8ms, 20, true}, Case{"1000 px/s", 8, 8ms, 20, false},
                          Case{"one page jump", 600, 8ms, 1, false}, Case{"two quick jumps", 300, 8ms, 2, true},
                          Case{"wheel notches", 143, 100ms, 5, false}}) {
        ScrollPace pace;
        Clock::time_point at(1h);
        int position = 0;
        for (int step = 0; step < c.steps; ++step) {
            at += c.every;
            position += c.stepPixels;
            pace.moved(position, at);
        }
        EXPECT_EQ(pace.isFlinging(at), c.flinging) << c.name;
        // Still for a while, no view flings.
        EXPECT_FALSE(pace.isFlinging(pace.settlesAt())) << c.name;
    }
}

} // namespace
} // namespace qf
