#include "core/RecentValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace qf {
namespace {

// Values told apart by their content, all in one set of a table reset for 16 values.
RecentValues::Entry value(std::uint64_t content, std::uint32_t object)
{
    return {.hash = content * 16 + 5, .content = content, .object = object};
}

std::optional<std::uint32_t> find(RecentValues& table, std::uint64_t content)
{
    return table.find(value(content, 0).hash,
                      [&](const RecentValues::Entry& earlier) { return earlier.content == content; });
}

TEST(RecentValuesTest, FindsAnEqualValueAndNothingElse)
{
    RecentValues table;
    table.reset(16);
    table.add(value(1, 10));
    EXPECT_EQ(find(table, 1), 10u);
    EXPECT_EQ(table.find(value(1, 0).hash, [](const RecentValues::Entry&) { return false; }), std::nullopt);
    EXPECT_EQ(find(table, 2), std::nullopt);
    table.reset(16);
    EXPECT_EQ(find(table, 1), std::nullopt);
}

// A value that keeps coming back stays while a run of distinct values passes through its set; one
// never met again is pushed out by them.
TEST(RecentValuesTest, AValueMetAgainOutlastsARunOfDistinctOnes)
{
    RecentValues table;
    table.reset(16);
    table.add(value(1, 10));
    table.add(value(2, 20));
    ASSERT_EQ(find(table, 1), 10u);
    for (std::uint32_t distinct = 3; distinct < 100; ++distinct) {
        table.add(value(distinct, distinct * 10));
    }
    EXPECT_EQ(find(table, 1), 10u);
    EXPECT_EQ(find(table, 2), std::nullopt);
    EXPECT_EQ(find(table, 99), 990u);
}

} // namespace
} // namespace qf
