#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(FirstFrame, PrintsOneLineAndExits)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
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

} // namespace
