#include "tests/support/QuillfernRun.h"

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// One run of each benchmark against the fixture account; only the shape and sanity of its line
// are checked, never a time.
QuillfernRun::Outcome benched(const QString& mode)
{
    const FixtureServer server;
    return QuillfernRun::bench(mode, server);
}

TEST(ControlsSearchBenchRun, ControlsTimesSixtyPressesOfTheSixCommands)
{
    const QuillfernRun::Outcome outcome = benched(QStringLiteral("controls"));
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    EXPECT_EQ(QuillfernRun::sortedKeys(result),
              (QStringList{"mode", "msMax", "msMedian", "msP95", "msSendWorstBy", "msWorstBy", "presses"}))
        << outcome.explained();
    EXPECT_EQ(result.value(QLatin1String("presses")).toInt(), 60);
    const QStringList commands{"playNext", "playPause", "remove", "repeat", "seek", "shuffle"};
    EXPECT_EQ(QuillfernRun::sortedKeys(result.value(QLatin1String("msWorstBy")).toObject()), commands);
    EXPECT_EQ(QuillfernRun::sortedKeys(result.value(QLatin1String("msSendWorstBy")).toObject()), commands);
    EXPECT_GT(result.value(QLatin1String("msMax")).toDouble(), 0);
    EXPECT_LE(result.value(QLatin1String("msMedian")).toDouble(), result.value(QLatin1String("msMax")).toDouble());
}

TEST(ControlsSearchBenchRun, SearchTimesTheKeystrokesOfTheFirstTitles)
{
    const QuillfernRun::Outcome outcome = benched(QStringLiteral("search"));
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    EXPECT_EQ(QuillfernRun::sortedKeys(result),
              (QStringList{"catalogMedian", "catalogP95", "keystrokes", "mode", "msMax", "msMedian", "msP95", "songs"}))
        << outcome.explained();
    EXPECT_GT(result.value(QLatin1String("songs")).toInt(), 0);
    EXPECT_GT(result.value(QLatin1String("keystrokes")).toInt(), 0);
    EXPECT_LE(result.value(QLatin1String("keystrokes")).toInt(), 240);
    EXPECT_GT(result.value(QLatin1String("catalogMedian")).toDouble(), 0);
}

// A catalog search that answers only after the benchmark's wait has run out gives no time: the
// run says which search did not answer instead of timing the wait's bound.
TEST(ControlsSearchBenchRun, SearchReportsACatalogAnswerThatNeverCame)
{
    const FixtureServer server({QStringLiteral("--delay-ms"), QStringLiteral("catalog/[^/]+/search=20000")});
    const QuillfernRun::Outcome outcome = QuillfernRun::bench(QStringLiteral("search"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(QuillfernRun::sortedKeys(outcome.result), (QStringList{"error", "mode"})) << outcome.explained();
    EXPECT_TRUE(outcome.result.value(QLatin1String("error"))
                    .toString()
                    .endsWith(QLatin1String("\" did not answer within 1000 looks 2 ms apart")))
        << outcome.explained();
}

} // namespace
} // namespace qf::test
