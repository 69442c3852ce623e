/*
 * Starts the real binary with no display to reach and checks how it answers bad command lines:
 * exit status, the start of its error output, and for errors a pointer to --help with nothing on
 * standard output.
 */
#include "tests/support/EndsWithTest.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Answered before the application object exists: without a display the program would otherwise
// fail to start instead of saying what was wrong.
TEST(CommandLineRun, AnUnknownOptionOrArgumentIsNamedAndEndsWithStatusTwo)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* standardError;
    };
    // Qt's own -platform option with its value passes, so only 'stray' is named; --help after an
    // unknown option still ends with status 0, and its empty expected prefix demands nothing of
    // the error output.
    const Case cases[] = {
        {{QStringLiteral("--frobnicate")}, 2, "quillfern: unknown option '--frobnicate'\n"},
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("stray")},
         2,
         "quillfern: unexpected argument 'stray'\n"},
        {{QStringLiteral("--frobnicate"), QStringLiteral("--help")}, 0, ""},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variable and xcb forced, building the application object would fail, so
    // these answers show the check runs before it.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const Case& c : cases) {
        QProcess process;
        qf::test::endsWithTest(process);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QF_QUILLFERN_BINARY), c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << c.arguments.join(' ').toStdString();
        const QByteArray standardError = process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << standardError.toStdString();
        EXPECT_TRUE(standardError.startsWith(c.standardError)) << standardError.toStdString();
        if (c.exitCode == 2) {
            EXPECT_TRUE(standardError.contains("quillfern --help")) << standardError.toStdString();
            EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        }
    }
}

} // namespace
