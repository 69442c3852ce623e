/*
 * Tests how a self-test argument is looked up, which launches count as measurement runs, and the
 * compact JSON result lines printed for an unknown self-test or bench mode.
 */
#include "app/shell/AppDelegate.h"
#include "app/shell/BenchMode.h"
#include "app/shell/ResultLine.h"
#include "app/shell/SelfTest.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(SelfTest, ArgumentIsWhatFollowsTheFirstOccurrence)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> value;
    };
    // Only the first "--selftest" is read, and its value is whatever follows, even another
    // "--selftest". A trailing flag with no value gives none, and the "=" form is not recognised.
    const std::vector<Case> cases{
        {{"quillfern"}, std::nullopt},
        {{"quillfern", "--selftest"}, std::nullopt},
        {{"quillfern", "--selftest", "menubar", "--selftest", "queue"}, QString("menubar")},
        {{"quillfern", "--selftest", "--selftest", "queue"}, QString("--selftest")},
        {{"quillfern", "--selftest", "queue", "--selftest"}, QString("queue")},
        {{"quillfern", "--selftest=queue"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelfTest::argument(c.arguments, "--selftest"), c.value) << c.arguments.join(' ').toStdString();
    }
}

TEST(AppDelegate, MeasurementRunsAreThoseWithABenchOrSelfTestValue)
{
    struct Case {
        QStringList arguments;
        bool measurement;
    };
    // Only a "--bench" or "--selftest" followed by a value counts, and "--first-frame-exit" never
    // does.
    const std::vector<Case> cases{
        {{"quillfern"}, false},
        {{"quillfern", "--first-frame-exit"}, false},
        {{"quillfern", "--bench"}, false},
        {{"quillfern", "--bench", "search"}, true},
        {{"quillfern", "--selftest", "queue"}, true},
        {{"quillfern", "--selftest"}, false},
        // "--bench" last: the later one is not looked at, but "--selftest" still counts.
        {{"quillfern", "--selftest", "queue", "--bench"}, true},
        {{"quillfern", "--bench", "x", "--bench"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppDelegate::launchedForMeasurement(c.arguments), c.measurement)
            << c.arguments.join(' ').toStdString();
    }
}

TEST(ResultLine, UnknownTestAndModeGiveCompactSortedLines)
{
    // Keys come out sorted with no spaces, and an unknown test fails its single check.
    EXPECT_EQ(ResultLine::text("SELFTEST ", SelfTest::result("queue")),
              "SELFTEST {\"checks\":[{\"check\":\"known test with enough library songs\",\"ok\":false}],"
              "\"notes\":[],\"pass\":false,\"test\":\"queue\"}\n");
    // Quotes in the mode name are escaped inside the JSON string.
    EXPECT_EQ(ResultLine::text("BENCH ", BenchMode::result("scroll \"x\"")),
              "BENCH {\"error\":\"unknown mode\",\"mode\":\"scroll \\\"x\\\"\"}\n");
}

} // namespace
} // namespace qf
