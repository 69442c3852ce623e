/*
 * Runs the pages benchmark once against a fixture server and judges only the shape of its result
 * line, never its speed: the exact set of keys, ten album pages, at least one row, and times above
 * zero.
 */
#include "tests/support/QuillfernRun.h"

#include <gtest/gtest.h>

namespace qf::test {
namespace {

TEST(PagesBenchRun, PagesTimesTheSongsTabAndTenAlbumPages)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::bench(QStringLiteral("pages"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << (outcome.output + "\n" + outcome.log.right(4000)).toStdString();
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    QStringList keys = result.keys();
    // Sorted so the comparison does not hang on the order keys() returns; the expected list is
    // written in alphabetical order to match.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"albums", "mode", "msAlbumMax", "msAlbumMedian", "msLibrarySongs", "rows"}))
        << outcome.line.toStdString();
    EXPECT_EQ(result.value(QLatin1String("albums")).toInt(), 10);
    EXPECT_GT(result.value(QLatin1String("rows")).toInt(), 0);
    EXPECT_GT(result.value(QLatin1String("msLibrarySongs")).toDouble(), 0);
    EXPECT_GT(result.value(QLatin1String("msAlbumMedian")).toDouble(), 0);
    // A median can never exceed the largest of the same samples, so this holds for any real set of
    // album timings.
    EXPECT_LE(result.value(QLatin1String("msAlbumMedian")).toDouble(),
              result.value(QLatin1String("msAlbumMax")).toDouble());
}

} // namespace
} // namespace qf::test
