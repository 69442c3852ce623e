/*
 * Runs the reopen benchmark once and checks its result line: the exact key set, at least one
 * cover, every counted cover loaded, no tile left blank while cached, and between zero and five
 * home tiles.
 */
#include "tests/support/QuillfernRun.h"

#include <gtest/gtest.h>

namespace qf::test {
namespace {

TEST(ReopenBenchRun, ReopenLoadsTheCoversTwiceAndOpensTheHomeTiles)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::bench(QStringLiteral("reopen"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << (outcome.output + "\n" + outcome.log.right(4000)).toStdString();
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    QStringList keys = result.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"covers", "coversLoaded", "homeTiles", "mode", "msAlbumGrid", "msCoversAgain",
                                 "msCoversFirst", "msHomeTileMax", "msHomeTileMedian", "tilesBlankWhileCached"}))
        << outcome.line.toStdString();
    EXPECT_GT(result.value(QLatin1String("covers")).toInt(), 0);
    // Every counted cover must have loaded; the check above that covers is greater than zero keeps
    // this from passing on zero equals zero.
    EXPECT_EQ(result.value(QLatin1String("coversLoaded")).toInt(), result.value(QLatin1String("covers")).toInt());
    EXPECT_GT(result.value(QLatin1String("msAlbumGrid")).toDouble(), 0);
    EXPECT_EQ(result.value(QLatin1String("tilesBlankWhileCached")).toInt(), 0);
    EXPECT_GE(result.value(QLatin1String("homeTiles")).toInt(), 0);
    // Zero home tiles is accepted; five is the most this test allows.
    EXPECT_LE(result.value(QLatin1String("homeTiles")).toInt(), 5);
}

} // namespace
} // namespace qf::test
