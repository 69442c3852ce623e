#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

TEST(MenubarSelfTestRun, PausesAndSkipsThroughTheStatusMenu)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("menubar"), server);
    const std::string explained = (outcome.output + "\nlog: " + outcome.log.right(4000)).toStdString();
    ASSERT_FALSE(outcome.line.isEmpty()) << explained;
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << explained;
    EXPECT_EQ(outcome.result.value(QLatin1String("checks")).toArray().size(), 10) << explained;
}

} // namespace
} // namespace qf::test
