#include "app/ui/tables/ColumnFit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qf {
namespace {

const std::vector<ColumnFit::Column> songColumns{
    {320, 120, std::nullopt}, {200, 80, std::nullopt}, {220, 80, std::nullopt}, {56, 48, 64}};

TEST(ColumnFit, SharesWidthEquallyWithinEachColumnsLimits)
{
    EXPECT_EQ(ColumnFit::widths(songColumns, 796), (std::vector<int>{320, 200, 220, 56}));
    // 40 more: the time column stops at 64 and the rest goes to the others.
    EXPECT_EQ(ColumnFit::widths(songColumns, 836), (std::vector<int>{331, 211, 230, 64}));
    // 120 less: the time column stops at 48.
    EXPECT_EQ(ColumnFit::widths(songColumns, 676), (std::vector<int>{282, 163, 183, 48}));
    for (int available : {500, 777, 1001, 2400}) {
        const std::vector<int> widths = ColumnFit::widths(songColumns, available);
        EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), available) << available;
    }
    // Too narrow for every minimum: each column keeps its minimum.
    EXPECT_EQ(ColumnFit::widths(songColumns, 100), (std::vector<int>{120, 80, 80, 48}));
}

} // namespace
} // namespace qf
