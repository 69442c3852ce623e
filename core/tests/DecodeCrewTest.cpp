/*
 * Checks that DecodeCrew::run calls the function once for each range index, spread over the crew's
 * threads. It also checks that stop(), called from inside a range, keeps later ranges from
 * starting and makes this and every later run throw Stopped. When several ranges throw, run
 * rethrows the error of the lowest failing index, not the error that happened first in time.
 */
#include "core/DecodeCrew.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <string>

namespace qf {
namespace {

// There are more ranges than the four threads below, so the crew must hand out several ranges per
// thread.
constexpr std::size_t ranges = 64;

TEST(DecodeCrew, RunsEveryRangeOnceAndStopsBeginningRangesOnceStopped)
{
    DecodeCrew crew(4);
    // The counters are atomic because ranges may run on several threads at once, and a plain int
    // array would race.
    std::array<std::atomic<int>, ranges> runs{};
    crew.run(ranges, true, [&](std::size_t range) { ++runs[range]; });
    for (std::size_t range = 0; range < ranges; ++range) {
        // A count of 0 would mean a range was skipped, and 2 would mean one was handed out twice.
        EXPECT_EQ(runs[range].load(), 1) << range;
    }

    // One thread takes the ranges in order, so none after the stop is begun.
    DecodeCrew stopping(1);
    std::size_t last = 0;
    EXPECT_THROW(stopping.run(ranges, false,
                              [&](std::size_t range) {
                                  last = range;
                                  if (range == 5) {
                                      // The crew is stopped from inside range 5, so the run ends
                                      // by throwing Stopped instead of returning.
                                      stopping.stop();
                                  }
                              }),
                 DecodeCrew::Stopped);
    EXPECT_EQ(last, 5u);
    // The stop stays in force, so a later run on the same crew also throws Stopped.
    EXPECT_THROW(stopping.run(ranges, false, [](std::size_t) {}), DecodeCrew::Stopped);
}

TEST(DecodeCrew, ThrowsTheErrorOfTheFirstFailingRangeWhateverFailedFirst)
{
    DecodeCrew crew(4);
    try {
        crew.run(ranges, false, [](std::size_t range) {
            if (range == 9 || range == 40) {
                throw std::runtime_error("range " + std::to_string(range));
            }
        });
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // Range 40 may fail first on another thread, yet the error of range 9, the lower index, is
        // the one rethrown.
        EXPECT_STREQ(error.what(), "range 9");
    }
}

} // namespace
} // namespace qf
