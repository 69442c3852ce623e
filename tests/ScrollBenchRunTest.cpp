/*
 * Runs each scroll benchmark mode against a fixture server and checks the one JSON line it prints,
 * never a time. The test is parameterized by ScrollCase, and each of the two instances is named by
 * its count key. The checks are an exact key set, the echoed mode, positive counts, hitch
 * positions rising inside the frame range, ordered percentiles, and a median frame time on the 8
 * ms grid.
 */
#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>

namespace qf::test {
namespace {

// One fling of each scroll benchmark against the fixture account; the line's shape and sanity
// are checked, never a time.
struct ScrollCase {
    // The benchmark name passed to the run and expected back in the result's "mode" field.
    const char* mode;
    // The count that mode adds to the frame statistics.
    const char* countKey;
};

// Empty fixture: each instance gets its ScrollCase only through GetParam.
class ScrollBenchRun : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollBenchRun, FlingsTheViewAndReportsItsFrames)
{
    const ScrollCase scroll = GetParam();
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::bench(QLatin1String(scroll.mode), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    // Equal output and line means the benchmark wrote nothing else to standard output.
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    // Exactly these fourteen keys plus the mode's own count key, so an extra or missing key fails
    // the comparison below.
    QStringList expectedKeys{"frames",       "hitchAt",        "hitches",           "lateFrames",     "maxFPS",
                             "mode",         "msClockLateMax", "msClockLateMedian", "msClockLateP99", "msLateMax",
                             "msLateMedian", "msMax",          "msMedian",          "msP99"};
    expectedKeys.append(QLatin1String(scroll.countKey));
    // Sorting puts the appended key in place, with "albums" first and "rows" after "msP99", so the
    // list can match the sorted key list of the result.
    expectedKeys.sort();
    EXPECT_EQ(QuillfernRun::sortedKeys(result), expectedKeys) << outcome.explained();
    EXPECT_EQ(result.value(QLatin1String("mode")).toString(), QLatin1String(scroll.mode));
    const int frames = result.value(QLatin1String("frames")).toInt();
    EXPECT_GT(frames, 0);
    EXPECT_GT(result.value(QLatin1String("maxFPS")).toInt(), 0);
    EXPECT_GT(result.value(QLatin1String(scroll.countKey)).toInt(), 0);
    const QJsonArray hitchAt = result.value(QLatin1String("hitchAt")).toArray();
    // The hitch count must equal the number of positions listed.
    EXPECT_EQ(hitchAt.size(), result.value(QLatin1String("hitches")).toInt());
    // Starting at -1 lets the first hitch sit at frame 0. With 120 frames, positions must strictly
    // rise within 0..119, so a repeat fails.
    int previous = -1;
    for (const QJsonValue& position : hitchAt) {
        EXPECT_GT(position.toInt(), previous);
        EXPECT_LT(position.toInt(), frames);
        previous = position.toInt();
    }
    // Median, 99th percentile and maximum must be ordered, as any percentiles of one sample are.
    EXPECT_LE(result.value(QLatin1String("msMedian")).toDouble(), result.value(QLatin1String("msP99")).toDouble());
    EXPECT_LE(result.value(QLatin1String("msP99")).toDouble(), result.value(QLatin1String("msMax")).toDouble());
    // Frames are shown at whole ticks of 8 ms.
    EXPECT_EQ(std::fmod(result.value(QLatin1String("msMedian")).toDouble(), 8.0), 0.0);
    EXPECT_GE(result.value(QLatin1String("lateFrames")).toInt(), 0);
    // Clock lateness is checked the same way, median no more than maximum.
    EXPECT_LE(result.value(QLatin1String("msClockLateMedian")).toDouble(),
              result.value(QLatin1String("msClockLateMax")).toDouble());
}

// The count key names each instance ("rows", "albums") because GoogleTest accepts only letters,
// digits and underscores in parameter names, and "scroll-grid" has a hyphen.
INSTANTIATE_TEST_SUITE_P(Modes, ScrollBenchRun,
                         testing::Values(ScrollCase{"scroll", "rows"}, ScrollCase{"scroll-grid", "albums"}),
                         [](const testing::TestParamInfo<ScrollCase>& info) {
                             return std::string(info.param.countKey);
                         });

} // namespace
} // namespace qf::test
