/*
 * Runs the playback benchmarks, each against its own fresh fixture server, and checks that every
 * result line carries exactly the keys its mode reports, with times that are positive numbers. The
 * playing-artwork test also expects a staged library, some songs and counted covers. The click
 * test loops over three modes, each paired with its own sorted key list, and checks staged only in
 * the mode whose list names it.
 */
#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// The benchmarks run once each against the fixture account; their times are never judged, only
// that the line holds what a measurement that really happened holds.
void expectAdvancing(const QJsonObject& result, const QString& key)
{
    EXPECT_TRUE(result.value(key).isDouble()) << key.toStdString();
    EXPECT_GT(result.value(key).toDouble(), 0) << key.toStdString();
}

// Each call starts its own server, so every mode runs against untouched fixture state, and that
// server is destroyed when the function returns.
QuillfernRun::Outcome benched(const QString& mode)
{
    const FixtureServer server;
    return QuillfernRun::bench(mode, server);
}

TEST(PlaybackBenchRun, PlayStartShufflesTheStagedLibraryAndCountsCovers)
{
    const QuillfernRun::Outcome outcome = benched(QStringLiteral("playing-artwork"));
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    const QJsonObject& result = outcome.result;
    EXPECT_EQ(QuillfernRun::sortedKeys(result), (QStringList{"artworks", "mode", "msToAdvancing", "msToAdvancingWarm",
                                                             "phases", "phasesWarm", "songs", "staged"}))
        << outcome.explained();
    EXPECT_EQ(result.value(QLatin1String("mode")).toString(), "playing-artwork");
    EXPECT_TRUE(result.value(QLatin1String("staged")).toBool()) << outcome.explained();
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
        ASSERT_FALSE(outcome.line.isEmpty()) << mode.toStdString() << "\n" << outcome.explained();
        // The key list must match exactly, so a key added to or dropped from a mode's line fails
        // here; of the three, only click-prepared lists staged.
        EXPECT_EQ(QuillfernRun::sortedKeys(outcome.result), keys) << outcome.explained();
        EXPECT_EQ(outcome.result.value(QLatin1String("mode")).toString(), mode);
        EXPECT_TRUE(outcome.result.value(QLatin1String("idleStaged")).isBool());
        expectAdvancing(outcome.result, QStringLiteral("msToAdvancing"));
        if (keys.contains(QLatin1String("staged"))) {
            EXPECT_TRUE(outcome.result.value(QLatin1String("staged")).toBool()) << outcome.explained();
        }
    }
}

} // namespace
} // namespace qf::test
