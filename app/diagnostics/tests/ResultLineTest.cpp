/*
 * Checks that ResultLine::text writes a prefix, then a nested ResultValue object as compact JSON
 * with keys sorted by byte, then a newline. It also checks that a number that is not finite, at
 * any depth, makes text return nullopt and makes print write nothing to its stream.
 */
#include "app/diagnostics/ResultLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace qf {
namespace {

TEST(ResultLine, WritesCompactJsonWithBytewiseSortedKeys)
{
    const ResultValue::Object result{
        {"mode", "scroll \"x\"\n\x01"},
        {"msToAdvancing", -1},
        {"median", 12.0},
        {"p95", 0.1},
        {"phases", ResultValue::Object{{"resolve", 3.5}, {"prepared", 1.0}, {"Queue", 2.0}}},
        {"staged", false},
        {"songs", std::int64_t{5000}},
        {"\xc3\xa9t\xc3\xa9", true},
        {"Zebra", ResultValue::Array{}},
    };
    EXPECT_EQ(ResultLine::text("BENCH ", result),
              "BENCH {\"Zebra\":[],\"median\":12.0,\"mode\":\"scroll \\\"x\\\"\\n\\u0001\",\"msToAdvancing\":-1,"
              "\"p95\":0.1,\"phases\":{\"Queue\":2.0,\"prepared\":1.0,\"resolve\":3.5},\"songs\":5000,"
              "\"staged\":false,\"\xc3\xa9t\xc3\xa9\":true}\n");
}

TEST(ResultLine, ErrorResultAndEmptyResult)
{
    EXPECT_EQ(ResultLine::text("BENCH ", {{"mode", "nonsense"}, {"error", "empty library"}}),
              "BENCH {\"error\":\"empty library\",\"mode\":\"nonsense\"}\n");
    EXPECT_EQ(ResultLine::text("SELFTEST ", {}), "SELFTEST {}\n");
}

TEST(ResultLine, ANumberThatIsNotFiniteWritesNothing)
{
    const ResultValue::Object result{
        {"mode", "x"}, {"phases", ResultValue::Object{{"play", std::numeric_limits<double>::infinity()}}}};
    EXPECT_EQ(ResultLine::text("BENCH ", result), std::nullopt);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ResultLine::print("BENCH ", result, out);
    // An offset of 0 shows that the rejected result wrote not even its prefix.
    EXPECT_EQ(std::ftell(out), 0);
    ResultLine::print("BENCH ", {{"mode", "x"}}, out);
    std::rewind(out);
    char buffer[64] = {};
    // 19 bytes is the prefix "BENCH " (6), the object (12) and the newline (1). The zeroed buffer
    // and the 63-byte read limit leave a terminator for EXPECT_STREQ.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer - 1, out), 19u);
    EXPECT_STREQ(buffer, "BENCH {\"mode\":\"x\"}\n");
    std::fclose(out);
}

} // namespace
} // namespace qf
