/*
 * Checks the stat-line parser on an awkward command name and on malformed lines, and that the test
 * process itself reports a plausible age.
 */
#include "platform/process/ProcessStart.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(ProcessStart, ReadsStartTimeAfterAnAwkwardCommandName)
{
    // The name holds spaces and ')', so only counting from the last ')' puts 250 in field 22; 250
    // ticks at 100 a second is 2.5 seconds.
    const char* line = "4242 (a) b (c)) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 250 19 20\n";
    EXPECT_DOUBLE_EQ(ProcessStart::startSecondsFromStatLine(line, 100), 2.5);
}

TEST(ProcessStart, RefusesMalformedLines)
{
    EXPECT_LT(ProcessStart::startSecondsFromStatLine("no parenthesis here", 100), 0);
    EXPECT_LT(ProcessStart::startSecondsFromStatLine("1 (x) S 1 2", 100), 0);
    EXPECT_LT(ProcessStart::startSecondsFromStatLine("1 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 x", 100), 0);
}

TEST(ProcessStart, OwnProcessStartedRecently)
{
    const double seconds = ProcessStart::secondsSince();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 600.0);
}

} // namespace
} // namespace qf
