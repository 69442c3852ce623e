/*
 * Checks that with every preview answered 404, the self-tests that play fail the checks that
 * depend on heard sound, and that the click-catalog benchmark reports an error in place of a time.
 * Every run shares one server and runs in turn.
 */
#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// Collects the text of each check whose ok is false; a check with no ok field counts as failed,
// since toBool on a missing value gives false.
QStringList failedChecks(const QJsonObject& result)
{
    QStringList failed;
    for (const auto& check : result.value(QLatin1String("checks")).toArray()) {
        if (!check.toObject().value(QLatin1String("ok")).toBool()) {
            failed.append(check.toObject().value(QLatin1String("check")).toString());
        }
    }
    return failed;
}

// With every preview refused nothing can be heard: the runs that play say so instead of passing
// on the engine's word.
TEST(RefusedPreviewsRun, PlayingSelfTestsFailAndTheClickBenchReportsAnError)
{
    const FixtureServer server({QStringLiteral("--status"), QStringLiteral("/previews/=404")});
    // Every check of these that says something plays judges by sound that reached the output.
    const struct {
        const char* selfTest;
        QStringList checks;
    } selfTests[] = {
        {"queue", {"context plays", "Next plays the top of Playing next"}},
        {"menubar", {"song plays"}},
        {"walk", {"a song plays", "Play plays again", "Next moves on", "the mini player opens, plays and closes"}},
    };
    for (const auto& run : selfTests) {
        // Labels every failure with the self-test's name, since all three runs share one loop
        // body.
        SCOPED_TRACE(run.selfTest);
        const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QString::fromLatin1(run.selfTest), server);
        ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
        EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
        const QStringList failed = failedChecks(outcome.result);
        // Only the listed checks must be among the failures; any other check may pass or fail.
        for (const QString& check : run.checks) {
            EXPECT_TRUE(failed.contains(check)) << check.toStdString() << "\n" << outcome.explained();
        }
    }

    const QuillfernRun::Outcome click = QuillfernRun::bench(QStringLiteral("click-catalog"), server);
    ASSERT_FALSE(click.line.isEmpty()) << click.explained();
    EXPECT_EQ(click.result.value(QLatin1String("error")).toString(), "no audio of the clicked song reached the output")
        << click.explained();
    // Once the error is reported, no time is: msToAdvancing must be absent altogether, not merely
    // zero.
    EXPECT_FALSE(click.result.contains(QLatin1String("msToAdvancing"))) << click.explained();
}

} // namespace
} // namespace qf::test
