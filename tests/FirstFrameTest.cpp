#include "tests/support/EndsWithTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The first frame of the binary in `home` (its own settings and cache folders).
void expectFirstFrame(const QTemporaryDir& home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(environment);
    qf::test::endsWithTest(process);
    process.start(QStringLiteral(QF_QUILLFERN_BINARY), {QStringLiteral("--first-frame-exit")});
    ASSERT_TRUE(process.waitForStarted(10000));
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "quillfern did not exit after its first frame";
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression line(QStringLiteral("\\AFIRST_FRAME_MS (\\d+)\\n\\z"));
    const auto match = line.match(output);
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    EXPECT_LT(match.captured(1).toLongLong(), 30000);
}

TEST(FirstFrame, PrintsOneLineAndExits)
{
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    expectFirstFrame(home);
}

// The last account's snapshot is decoded beside the launch; a damaged one is passed over and
// left as it is.
TEST(FirstFrame, ADamagedSnapshotIsLeftAsItIs)
{
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString account = QStringLiteral("am-us-0123456789ab");
    QSettings(home.filePath(QStringLiteral("config/tolvane/Quillfern.conf")), QSettings::IniFormat)
        .setValue(QStringLiteral("lastAccount"), account);
    const QString folder = home.filePath(QStringLiteral("cache/com.tolvane.quillfern"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/snapshot-") + account + QStringLiteral(".plist");
    const QByteArray damaged = QByteArray("bplist00") + QByteArray(200, '\xff');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    expectFirstFrame(home);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

} // namespace
