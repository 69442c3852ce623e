/*
 * Checks that PhaseClock::roundedMilliseconds turns nanoseconds into milliseconds rounded to one
 * decimal, with an exact half going up.
 */
#include "app/engine/PhaseClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qf {
namespace {

TEST(PhaseClockTest, RoundsToTenthsOfAMillisecondHalvesAwayFromZero)
{
    // 12350000 ns is 12.35 ms, an exact half, so 12.4; 49999 ns is 0.049999 ms, below the half, so
    // 0.
    for (const auto& [nanoseconds, milliseconds] : std::vector<std::pair<std::int64_t, double>>{
             {1234560, 1.2}, {12350000, 12.4}, {12349999, 12.3}, {0, 0}, {50000, 0.1}, {49999, 0}}) {
        EXPECT_EQ(PhaseClock::roundedMilliseconds(nanoseconds), milliseconds) << nanoseconds;
    }
}

} // namespace
} // namespace qf
