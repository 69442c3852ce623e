#include "tests/support/EndsWithTest.h"
#include "tests/support/TestAllowance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first frame of the binary in `home` (its own settings and cache folders). How long it took
// is scripts/launch-bench's figure; here it need only be a time the process can have taken.
// `errors`, when given, receives what the process wrote to its error output.
void expectFirstFrame(const QTemporaryDir& home, QString* errors = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    process.setProcessEnvironment(environment);
    qf::test::endsWithTest(process);
    const int allowance = static_cast<int>(std::chrono::milliseconds(qf::test::testAllowance()).count());
    QElapsedTimer watched;
    watched.start();
    process.start(QStringLiteral(QF_QUILLFERN_BINARY), {QStringLiteral("--first-frame-exit")});
    ASSERT_TRUE(process.waitForStarted(allowance));
    if (!process.waitForFinished(allowance)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "quillfern did not exit after its first frame";
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    if (errors != nullptr) {
        *errors = QString::fromUtf8(process.readAllStandardError());
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression line(QStringLiteral("\\AFIRST_FRAME_MS (\\d+)\\n\\z"));
    const auto match = line.match(output);
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    // The process's start is read in clock ticks, rounded down, so the figure may exceed the time
    // the test watched it by up to one tick.
    const qint64 tick = 1000 / ::sysconf(_SC_CLK_TCK) + 1;
    const qint64 milliseconds = match.captured(1).toLongLong();
    EXPECT_GT(milliseconds, 0);
    EXPECT_LE(milliseconds, watched.elapsed() + tick);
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

// QSettings would wait for ever on a FIFO in the settings file's place: the launch passes it over,
// says why, and leaves it as it is.
TEST(FirstFrame, ASettingsFileThatIsNotARegularFileIsPassedOver)
{
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/tolvane"))));
    const QByteArray fifo = QFile::encodeName(home.filePath(QStringLiteral("config/tolvane/Quillfern.conf")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    QString errors;
    expectFirstFrame(home, &errors);
    EXPECT_TRUE(errors.contains(QStringLiteral("Quillfern.conf was not read: it is not a regular file.")))
        << errors.toStdString();
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

} // namespace
