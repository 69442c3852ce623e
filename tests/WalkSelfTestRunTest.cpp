#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// The walk through the whole interface; under the sanitizer build this is where a memory fault
// anywhere a user goes shows up.
TEST(WalkSelfTestRun, TakesEveryScreenAndControl)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("walk"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    EXPECT_EQ(outcome.result.value(QLatin1String("checks")).toArray().size(), 17) << outcome.explained();
}

} // namespace
} // namespace qf::test
