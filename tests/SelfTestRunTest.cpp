/*
 * Runs the program's self-test mode against a fixture server and checks the single SELFTEST JSON
 * line. An unknown test name must produce one exact failed line. The artwork test must load every
 * sampled cover, and it must fail once the server is told to answer 404 for about a third of the
 * covers. coverCounts pulls the loaded and sampled numbers out of the one check's text.
 */
#include "tests/support/QuillfernRun.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// Failure message text: the program's output plus the last 4000 characters of its log, so a long
// log doesn't swamp the report.
QString outcomeText(const QuillfernRun::Outcome& outcome)
{
    return QString::fromUtf8("output: " + outcome.output + "\nlog: " + outcome.log.right(4000));
}

TEST(SelfTestRun, AnUnknownTestFailsItsOneCheck)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("bogus"), server);
    // The whole line is compared as is, so key order, spacing and the trailing newline are all
    // part of the check.
    EXPECT_EQ(outcome.line, "SELFTEST {\"checks\":[{\"check\":\"known test with enough library songs\",\"ok\":false}],"
                            "\"notes\":[],\"pass\":false,\"test\":\"bogus\"}\n")
        << outcomeText(outcome).toStdString();
    // The line is the only thing on standard output.
    EXPECT_EQ(outcome.output, outcome.line);
}

// "covers from stored library URLs: K of N" as {K, N}.
std::pair<int, int> coverCounts(const QJsonObject& result)
{
    const QJsonArray checks = result.value(QLatin1String("checks")).toArray();
    // Any other number of checks yields {-1, -1}, as a non-matching text does below. The tests' GT
    // and EQ checks then fail instead of reading the wrong check.
    if (checks.size() != 1) {
        return {-1, -1};
    }
    const QRegularExpression text(QStringLiteral("^covers from stored library URLs: (\\d+) of (\\d+)$"));
    const auto match = text.match(checks.first().toObject().value(QLatin1String("check")).toString());
    // For example, "covers from stored library URLs: 18 of 20" gives {18, 20}.
    return match.hasMatch() ? std::pair(match.captured(1).toInt(), match.captured(2).toInt()) : std::pair(-1, -1);
}

TEST(SelfTestRun, ArtworkLoadsTheFixtureAccountsCovers)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("artwork"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcomeText(outcome).toStdString();
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    EXPECT_EQ(result.value(QLatin1String("test")).toString(), "artwork");
    EXPECT_TRUE(result.value(QLatin1String("pass")).toBool()) << outcome.line.toStdString();
    const auto [loaded, sampled] = coverCounts(result);
    // At least one cover must have been sampled, and every sampled one loaded.
    EXPECT_GT(sampled, 0);
    EXPECT_EQ(loaded, sampled);

    const QJsonArray notes = result.value(QLatin1String("notes")).toArray();
    ASSERT_EQ(notes.size(), 2);
    // The first note counts raw fetches that returned decodable data, and that count must equal
    // the sampled covers.
    EXPECT_EQ(notes[0].toString(), QStringLiteral("raw fetches: [\"data, decodable true\": %1]").arg(sampled));
    // The live-item figures and the URL scheme are fixed by the fixture account.
    EXPECT_EQ(notes[1].toString(), "covers from live MusicKit items: 20 of 20; sample stored URL scheme: http");
}

TEST(SelfTestRun, ArtworkFailsWhenMoreThanATenthOfTheCoversAreMissing)
{
    // Albums whose id ends in 0 to 2 have no cover.
    const FixtureServer server({QStringLiteral("--status"), QStringLiteral("^/artwork/[0-9]*[0-2]/=404")});
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("artwork"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcomeText(outcome).toStdString();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.line.toStdString();
    const auto [loaded, sampled] = coverCounts(outcome.result);
    EXPECT_GT(loaded, 0);
    // Holds only when fewer than 90% loaded. With 20 sampled, 17 loaded passes (170 < 180) but 18
    // does not (180 < 180 is false).
    EXPECT_LT(10 * loaded, 9 * sampled);
    const QString fetches = outcome.result.value(QLatin1String("notes")).toArray().at(0).toString();
    // The undecodable fetches must be exactly the missing covers, e.g. 20 sampled and 14 loaded
    // expects "\"data, decodable false\": 6".
    EXPECT_TRUE(fetches.contains(QStringLiteral("\"data, decodable false\": %1").arg(sampled - loaded)))
        << fetches.toStdString();
}

} // namespace
} // namespace qf::test
