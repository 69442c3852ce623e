#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// FFmpeg and SDL2 bring over a hundred libraries that the dynamic loader would map before main();
// the program loads them from its audio module, found in its own folder, when sound is first
// needed.
TEST(LaunchLibraries, LeaveFfmpegAndSdlToTheAudioModuleBesideTheProgram)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral(QF_QUILLFERN_BINARY)});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    ASSERT_TRUE(dynamic.contains(QStringLiteral("NEEDED"))) << dynamic.toStdString();
    for (const char* library : {"libavformat", "libavcodec", "libavutil", "libswresample", "libSDL2"}) {
        EXPECT_FALSE(dynamic.contains(QLatin1String(library))) << library;
    }

    const QFileInfo module(QStringLiteral(QF_AUDIO_BACKEND));
    EXPECT_TRUE(module.isFile());
    EXPECT_EQ(module.absolutePath(), QFileInfo(QStringLiteral(QF_QUILLFERN_BINARY)).absolutePath());
}

} // namespace
