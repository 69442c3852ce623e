/*
 * Runs the typeselect self-test against the fixture server and expects a pass with a single check
 * whose text starts with `typing "`.
 */
#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

TEST(TypeSelectSelfTestRun, TypingAnAlbumsPrefixThenReturnOpensIt)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("typeselect"), server);
    // Built once from the output and the last 4000 log characters, then attached to every
    // assertion.
    const std::string explained = (outcome.output + "\nlog: " + outcome.log.right(4000)).toStdString();
    ASSERT_FALSE(outcome.line.isEmpty()) << explained;
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << explained;
    const QJsonArray checks = outcome.result.value(QLatin1String("checks")).toArray();
    ASSERT_EQ(checks.size(), 1) << explained;
    // Only the start of the text is fixed; the rest of the check text is not compared.
    EXPECT_TRUE(checks.first().toObject().value(QLatin1String("check")).toString().startsWith("typing \""))
        << explained;
}

} // namespace
} // namespace qf::test
