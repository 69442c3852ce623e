#include "tests/support/EndsWithTest.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// FFmpeg and SDL2 bring over a hundred libraries that the dynamic loader would map before main();
// the program loads them from its audio module, found in its own folder, when sound is first
// needed. Qt's OpenGL library serves only the MilkDrop child, which loads it with its own module.
// TagLib comes with the tag module at the first local file read.
// Crash reports go out through Qt's network stack, so no second HTTP library (and OpenSSL with
// it) is mapped at launch either.
TEST(LaunchLibraries, LeaveFfmpegSdlTagLibAndOpenGLToTheModulesBesideTheProgram)
{
    QProcess readelf;
    qf::test::endsWithTest(readelf);
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral(QF_QUILLFERN_BINARY)});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    ASSERT_TRUE(dynamic.contains(QStringLiteral("NEEDED"))) << dynamic.toStdString();
    for (const char* library :
         {"libavformat", "libavcodec", "libavutil", "libswresample", "libSDL2", "libQt6OpenGL", "libtag"}) {
        EXPECT_FALSE(dynamic.contains(QLatin1String(library))) << library;
    }

    for (const char* path : {QF_AUDIO_BACKEND, QF_TAG_READER, QF_MILKDROP_CHILD_MODULE}) {
        const QFileInfo module(QString::fromUtf8(path));
        EXPECT_TRUE(module.isFile()) << path;
        EXPECT_EQ(module.absolutePath(), QFileInfo(QStringLiteral(QF_QUILLFERN_BINARY)).absolutePath()) << path;
    }
}

} // namespace
