#include "app/diagnostics/BenchStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace qf {
namespace {

TEST(BenchStatistics, RoundsToATenthWithHalvesAwayFromZero)
{
    struct Case {
        double milliseconds;
        double rounded;
    };
    for (const Case& c : {Case{2.25, 2.3}, Case{-2.25, -2.3}, Case{1.04, 1.0}, Case{0.05, 0.1}, Case{7.0, 7.0}}) {
        EXPECT_DOUBLE_EQ(BenchStatistics::rounded(c.milliseconds), c.rounded) << c.milliseconds;
    }
    EXPECT_DOUBLE_EQ(BenchStatistics::milliseconds(100.0, 100.25), 250.0);
    EXPECT_DOUBLE_EQ(BenchStatistics::milliseconds(10.0, 10.01234), 12.3);
    EXPECT_DOUBLE_EQ(BenchStatistics::milliseconds(10.01234, 10.0), -12.3);
}

TEST(BenchStatistics, PicksSamplesByTheirSortedIndex)
{
    struct Case {
        std::vector<double> samples;
        std::optional<BenchStatistics::Summary> summary;
    };
    // Sample i is i + 0.25 ms, so the rounded statistic names its index plus 0.3.
    std::vector<double> sixty;
    for (int index = 0; index < 60; ++index) {
        sixty.push_back(index + 0.25);
    }
    std::shuffle(sixty.begin(), sixty.end(), std::mt19937(7));
    const std::vector<Case> cases{
        // Median a[30], P95 a[56] (59 x 0.95 = 56.05), P99 a[58], max a[59].
        {sixty, BenchStatistics::Summary{30.3, 56.3, 58.3, 59.3}},
        {{4.44}, BenchStatistics::Summary{4.4, 4.4, 4.4, 4.4}},
        // The upper middle sample, no averaging.
        {{2.0, 1.0}, BenchStatistics::Summary{2.0, 1.0, 1.0, 2.0}},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BenchStatistics::summary(c.samples), c.summary) << c.samples.size();
    }
}

} // namespace
} // namespace qf
