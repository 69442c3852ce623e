#include "tests/support/EndsWithTest.h"
#include "tests/support/QuillfernRun.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// The fixture account's local files (short songs of the library, which the player plays from the
// files, and songs of the user's own in albums named "(Demos)"), for cpu-spectrum's queue. With
// `onlyOne` every file but one library song is removed: a queue of one song that soon ends.
struct LocalFolder {
    explicit LocalFolder(bool onlyOne)
    {
        QProcess writer;
        endsWithTest(writer);
        writer.start(FixtureServer::binaryPath(), {QStringLiteral("--local-folder"), folder.path()});
        made = folder.isValid() && writer.waitForFinished(120000) && writer.exitStatus() == QProcess::NormalExit &&
               writer.exitCode() == 0;
        bool kept = false;
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (onlyOne && files.hasNext()) {
            const QString file = files.next();
            if (!kept && !file.contains(QLatin1String("(Demos)"))) {
                kept = true;
            } else {
                QFile::remove(file);
            }
        }
        made = made && (kept || !onlyOne);
    }

    QTemporaryDir folder;
    bool made = false;
};

QuillfernRun::Outcome quietRun(const QString& mode, const FixtureServer& server, const LocalFolder& music,
                               const QString& seconds)
{
    QProcessEnvironment overrides;
    overrides.insert(QStringLiteral("QUILLFERN_MUSIC_FOLDER"), music.folder.path());
    // Onboarding is what a user without an account sees.
    if (mode == QLatin1String("cpu-onboarding")) {
        overrides.insert(QStringLiteral("QUILLFERN_DEVELOPER_TOKEN"), QString());
        overrides.insert(QStringLiteral("QUILLFERN_MUSIC_USER_TOKEN"), QString());
    }
    return QuillfernRun::untilLine({QStringLiteral("--bench"), mode, QStringLiteral("--bench-seconds"), seconds},
                                   "BENCH ", server, overrides);
}

// A short measuring window keeps the five runs brief; no figure is judged.
TEST(CpuBenchRun, EveryModeMeasuresTheAppInItsState)
{
    const FixtureServer server;
    const LocalFolder music(false);
    ASSERT_TRUE(music.made) << "the fixture could not write its local files (ffmpeg: scripts/setup installs it)";
    for (const char* mode : {"cpu-onboarding", "cpu-home", "cpu-paused", "cpu-playing", "cpu-spectrum"}) {
        SCOPED_TRACE(mode);
        const QuillfernRun::Outcome outcome = quietRun(QLatin1String(mode), server, music, QStringLiteral("2"));
        ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
        const QJsonObject& result = outcome.result;
        EXPECT_FALSE(result.contains(QLatin1String("error"))) << outcome.explained();
        EXPECT_EQ(result.value(QLatin1String("mode")).toString(), QLatin1String(mode));
        EXPECT_GT(result.value(QLatin1String("seconds")).toDouble(), 0) << outcome.explained();
        EXPECT_TRUE(result.value(QLatin1String("cpuMsPerSecond")).isDouble()) << outcome.explained();
        EXPECT_GE(result.value(QLatin1String("cpuMsPerSecond")).toDouble(), 0);
        EXPECT_GT(result.value(QLatin1String("width")).toInt(), 0) << outcome.explained();
    }
}

// The queue's one local song is shorter than 20 s, so it ends before the 25 s measurement does
// (or before it begins): the app measured was not playing, and the run says so instead of giving
// a figure.
TEST(CpuBenchRun, APlayerThatStopsDuringTheMeasurementGivesAnError)
{
    const FixtureServer server;
    const LocalFolder music(true);
    ASSERT_TRUE(music.made) << "the fixture could not write its local files (ffmpeg: scripts/setup installs it)";
    const QuillfernRun::Outcome outcome = quietRun(QStringLiteral("cpu-spectrum"), server, music, QStringLiteral("25"));
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.result.value(QLatin1String("error")).toString(),
              "the player was stopped during the measurement, not playing")
        << outcome.explained();
    EXPECT_FALSE(outcome.result.contains(QLatin1String("cpuMsPerSecond"))) << outcome.explained();
}

// A run whose app does not show the state it is to measure gives an error instead of a figure:
// Home in place of onboarding for a user with an account, an error page in place of Home when
// every request fails.
TEST(CpuBenchRun, AScreenThatIsNotTheModesStateGivesAnError)
{
    struct Case {
        const char* mode;
        QStringList fixtureArguments;
        const char* error;
    };
    const Case cases[] = {
        {"cpu-onboarding", {}, "onboarding was not on screen when the measurement began"},
        {"cpu-home", {QStringLiteral("--fail"), QStringLiteral(".")}, "Home showed \""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.mode);
        const FixtureServer server(entry.fixtureArguments);
        const QuillfernRun::Outcome outcome =
            QuillfernRun::untilLine({QStringLiteral("--bench"), QLatin1String(entry.mode),
                                     QStringLiteral("--bench-seconds"), QStringLiteral("2")},
                                    "BENCH ", server);
        ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
        EXPECT_TRUE(outcome.result.value(QLatin1String("error")).toString().startsWith(QLatin1String(entry.error)))
            << outcome.explained();
        EXPECT_FALSE(outcome.result.contains(QLatin1String("cpuMsPerSecond"))) << outcome.explained();
    }
}

} // namespace
} // namespace qf::test
