#include "tests/support/QuillfernRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// Where Debian's projectm-data keeps its presets.
const QString distributionPresets = QStringLiteral("/usr/share/projectM/presets");

// A few of the distribution's presets, copied flat into the folder as the player keeps its pack.
int copyPresets(const QString& folder, int wanted)
{
    QDir().mkpath(folder);
    int copied = 0;
    QDirIterator presets(distributionPresets, {QStringLiteral("*.milk")}, QDir::Files, QDirIterator::Subdirectories);
    while (copied < wanted && presets.hasNext()) {
        const QString preset = presets.next();
        if (QFile::copy(preset, QDir(folder).filePath(QFileInfo(preset).fileName()))) {
            ++copied;
        }
    }
    return copied;
}

TEST(MilkdropSelfTestRun, TheChildDrawsFromTheRingWhileALocalFilePlays)
{
    // The child draws with OpenGL on the X display: Xvfb with Mesa's software renderer in CI.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    // The dummy audio driver of these runs opens one output at a time, and the account's song
    // staged after the library load waits with its catalog preview meanwhile: a staged preview
    // holds no output, so the local file gets it.
    const FixtureServer server;
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString music = folder.filePath(QStringLiteral("Music"));
    // One tagged tone, long enough to play through the whole check however slow the machine.
    ASSERT_TRUE(QDir().mkpath(music));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {"-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=220:duration=40",
                                 "-metadata", "title=Long Tone", "-metadata", "artist=Test Tones", "-metadata",
                                 "album=Tones", QDir(music).filePath(QStringLiteral("tone.flac"))}),
              0);
    const QString data = folder.filePath(QStringLiteral("data"));
    ASSERT_EQ(copyPresets(data + QStringLiteral("/tolvane/Quillfern/MilkDrop Presets"), 3), 3)
        << "no presets under " << distributionPresets.toStdString() << ": install projectm-data (scripts/setup)";

    QProcessEnvironment overrides;
    overrides.insert(QStringLiteral("QUILLFERN_MUSIC_FOLDER"), music);
    overrides.insert(QStringLiteral("XDG_DATA_HOME"), data);
    overrides.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QuillfernRun::Outcome outcome = QuillfernRun::untilLine(
        {QStringLiteral("--selftest"), QStringLiteral("milkdrop")}, "SELFTEST ", server, overrides);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    QStringList checks;
    for (const QJsonValue& check : outcome.result.value(QLatin1String("checks")).toArray()) {
        checks.append(check.toObject().value(QLatin1String("check")).toString());
    }
    EXPECT_EQ(checks, QStringList({"the local engine plays the file", "the MilkDrop child starts",
                                   "audio reaches the ring", "the child keeps running"}))
        << outcome.explained();
}

} // namespace
} // namespace qf::test
