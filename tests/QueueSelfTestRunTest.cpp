/*
 * Runs the queue self-test against a fixture server twice: once unhindered, where all thirteen
 * checks must pass with the Next check last, and once with previews answered 404, where the first
 * check, on the context playing, must fail.
 */
#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

TEST(QueueSelfTestRun, EditsTheQueueAndDeletesThroughTheTable)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("queue"), server);
    // Builds its own message from the output and the last 4000 characters of the log rather than
    // using explained().
    const std::string explained = (outcome.output + "\nlog: " + outcome.log.right(4000)).toStdString();
    ASSERT_FALSE(outcome.line.isEmpty()) << explained;
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << explained;
    const QJsonArray checks = outcome.result.value(QLatin1String("checks")).toArray();
    // ASSERT rather than EXPECT, so that at(12) below never reads past a shorter array.
    ASSERT_EQ(checks.size(), 13) << explained;
    EXPECT_EQ(checks.at(12).toObject().value(QLatin1String("check")).toString(), "Next plays the top of Playing next");
}

// Songs whose previews cannot be had do not play, and the run says so.
TEST(QueueSelfTestRun, AContextThatCannotPlayFailsTheRun)
{
    const FixtureServer server({QStringLiteral("--status"), QStringLiteral("^/previews/=404")});
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("queue"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    const QJsonObject first = outcome.result.value(QLatin1String("checks")).toArray().first().toObject();
    EXPECT_EQ(first.value(QLatin1String("check")).toString(), "context plays") << outcome.explained();
    EXPECT_FALSE(first.value(QLatin1String("ok")).toBool());
}

} // namespace
} // namespace qf::test
