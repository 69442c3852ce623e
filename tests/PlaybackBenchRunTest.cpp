#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// The benchmarks run once each against the fixture account; their times are never judged, only
// that the line holds what a measurement that really happened holds.
std::string explained(const QuillfernRun::Outcome& outcome)
{
    return (QByteArray("output: ") + outcome.output + "\nlog: " + outcome.log.right(4000)).toStdString();
}

QStringList keysOf(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

void expectAdvancing(const QJsonObject& result, const QString& key)
{
    EXPECT_TRUE(result.value(key).isDouble()) << key.toStdString();
    EXPECT_GT(result.value(key).toDouble(), 0) << key.toStdString();
}

QuillfernRun::Outcome benched(const QString& mode)
{
    const FixtureServer server;
    return QuillfernRun::bench(mode, server);
}

TEST(PlaybackBenchRun, PlayStartShufflesTheStagedLibraryAndCountsCovers)
{
    const QuillfernRun::Outcome outcome = benched(QStringLiteral("playing-artwork"));
    ASSERT_FALSE(outcome.line.isEmpty()) << explained(outcome);
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    EXPECT_EQ(keysOf(result), (QStringList{"artworks", "mode", "msToAdvancing", "msToAdvancingWarm", "phases",
                                           "phasesWarm", "songs", "staged"}))
        << explained(outcome);
    EXPECT_EQ(result.value(QLatin1String("mode")).toString(), "playing-artwork");
    EXPECT_TRUE(result.value(QLatin1String("staged")).toBool()) << explained(outcome);
    EXPECT_GT(result.value(QLatin1String("songs")).toInt(), 0);
    expectAdvancing(result, QStringLiteral("msToAdvancing"));
    expectAdvancing(result, QStringLiteral("msToAdvancingWarm"));
    EXPECT_TRUE(result.value(QLatin1String("phases")).isObject());
    EXPECT_GT(result.value(QLatin1String("artworks")).toInt(), 0);
}

TEST(PlaybackBenchRun, EveryClickModeTimesThePlayOfOneSong)
{
    const std::vector<std::pair<QString, QStringList>> modes{
        {QStringLiteral("click"), {"idleStaged", "mode", "msToAdvancing", "phases"}},
        {QStringLiteral("click-prepared"), {"idleStaged", "mode", "msToAdvancing", "phases", "staged"}},
        {QStringLiteral("click-catalog"), {"idleStaged", "mode", "msToAdvancing", "phases"}},
    };
    for (const auto& [mode, keys] : modes) {
        const QuillfernRun::Outcome outcome = benched(mode);
        ASSERT_FALSE(outcome.line.isEmpty()) << mode.toStdString() << "\n" << explained(outcome);
        EXPECT_EQ(keysOf(outcome.result), keys) << explained(outcome);
        EXPECT_EQ(outcome.result.value(QLatin1String("mode")).toString(), mode);
        EXPECT_TRUE(outcome.result.value(QLatin1String("idleStaged")).isBool());
        expectAdvancing(outcome.result, QStringLiteral("msToAdvancing"));
        if (keys.contains(QLatin1String("staged"))) {
            EXPECT_TRUE(outcome.result.value(QLatin1String("staged")).toBool()) << explained(outcome);
        }
    }
}

} // namespace
} // namespace qf::test
