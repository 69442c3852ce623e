/*
 * Starts the real binary in a throwaway profile, takes its first output line beginning with a
 * given prefix, and compares it whole with the JSON expected when a self-test or benchmark is
 * named that does not exist.
 */
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the real binary in a scratch profile until it prints a line starting with the prefix, then
// ends it: measurement runs keep the application running after their result line.
QByteArray firstLineStartingWith(const QStringList& arguments, const QByteArray& prefix)
{
    // Config, cache and data all point into the temporary profile and both tokens are removed, so
    // the run starts with no account and no saved state.
    QTemporaryDir profile;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
    environment.remove(QStringLiteral("QUILLFERN_DEVELOPER_TOKEN"));
    environment.remove(QStringLiteral("QUILLFERN_MUSIC_USER_TOKEN"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QF_QUILLFERN_BINARY), arguments);
    QByteArray output;
    // Once the prefix and a newline after it have both arrived, the output is cut to that line,
    // newline included; after 30 s of silence or an exit, whatever was gathered is returned and
    // fails the comparison.
    while (process.waitForReadyRead(30000)) {
        output += process.readAllStandardOutput();
        if (const qsizetype at = output.indexOf(prefix); at >= 0 && output.indexOf('\n', at) >= 0) {
            output = output.mid(at, output.indexOf('\n', at) - at + 1);
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    return output;
}

TEST(MeasurementModes, UnknownSelfTestAndBenchmarkPrintTheirResultLines)
{
    EXPECT_EQ(firstLineStartingWith({"--selftest", "no-such-test"}, "SELFTEST "),
              "SELFTEST {\"checks\":[{\"check\":\"known test with enough library songs\",\"ok\":false}],"
              "\"notes\":[],\"pass\":false,\"test\":\"no-such-test\"}\n");
    EXPECT_EQ(firstLineStartingWith({"--bench", "no-such-mode"}, "BENCH "),
              "BENCH {\"error\":\"unknown mode\",\"mode\":\"no-such-mode\"}\n");
}

} // namespace
