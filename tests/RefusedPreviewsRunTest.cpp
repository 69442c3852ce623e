#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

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
    const struct {
        const char* selfTest;
        const char* check;
    } selfTests[] = {{"queue", "context plays"}, {"menubar", "song plays"}};
    for (const auto& run : selfTests) {
        SCOPED_TRACE(run.selfTest);
        const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QString::fromLatin1(run.selfTest), server);
        ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
        EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
        EXPECT_TRUE(failedChecks(outcome.result).contains(QString::fromLatin1(run.check))) << outcome.explained();
    }

    const QuillfernRun::Outcome click = QuillfernRun::bench(QStringLiteral("click-catalog"), server);
    ASSERT_FALSE(click.line.isEmpty()) << click.explained();
    EXPECT_EQ(click.result.value(QLatin1String("error")).toString(), "no audio of the clicked song reached the output")
        << click.explained();
    EXPECT_FALSE(click.result.contains(QLatin1String("msToAdvancing"))) << click.explained();
}

} // namespace
} // namespace qf::test
