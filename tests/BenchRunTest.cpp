/*
 * Runs the bench with a mode name it does not know against a fixture server: a result line still
 * comes, and carries the given name back under "mode".
 */
#include "tests/support/QuillfernRun.h"

#include <gtest/gtest.h>

namespace qf::test {
namespace {

TEST(BenchRun, EchoesTheModeItWasGiven)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::bench(QStringLiteral("nonsense"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << (outcome.output + "\n" + outcome.log.right(4000)).toStdString();
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_EQ(outcome.result.value(QLatin1String("mode")).toString(), "nonsense") << outcome.line.toStdString();
}

} // namespace
} // namespace qf::test
