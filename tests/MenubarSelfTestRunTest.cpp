#include "tests/support/QuillfernRun.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace qf::test {
namespace {

// The status item shows only where the desktop has a system tray: on the X display, beside a
// stand-in tray on the run's session bus.
QuillfernRun::Outcome menubarRun(const FixtureServer& server, bool withTray)
{
    QProcessEnvironment display;
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return QuillfernRun::untilLine({QStringLiteral("--selftest"), QStringLiteral("menubar")}, "SELFTEST ", server,
                                   display, withTray ? QStringList{QStringLiteral(QF_TRAY_HOST)} : QStringList());
}

class MenubarSelfTestRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        }
    }
};

TEST_F(MenubarSelfTestRun, PausesAndSkipsThroughTheStatusMenu)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = menubarRun(server, true);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    const QJsonArray checks = outcome.result.value(QLatin1String("checks")).toArray();
    EXPECT_EQ(checks.size(), 10) << outcome.explained();
    EXPECT_TRUE(checks.first().toObject().value(QLatin1String("ok")).toBool()) << outcome.explained();
    EXPECT_TRUE(outcome.result.value(QLatin1String("notes")).toArray().isEmpty()) << outcome.explained();
}

TEST_F(MenubarSelfTestRun, WithoutASystemTrayTheItemCannotShowAndTheCheckFails)
{
    const FixtureServer server;
    const QuillfernRun::Outcome outcome = menubarRun(server, false);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    const QJsonObject first = outcome.result.value(QLatin1String("checks")).toArray().first().toObject();
    EXPECT_EQ(first.value(QLatin1String("check")).toString(), "status item exists");
    EXPECT_FALSE(first.value(QLatin1String("ok")).toBool());
    EXPECT_EQ(outcome.result.value(QLatin1String("notes")).toArray(),
              QJsonArray{"no system tray on this desktop: the status item cannot show"})
        << outcome.explained();
}

// A song whose preview cannot be had does not play: the checks that need it playing fail, and
// the menu offers Play where Pause was looked for.
TEST_F(MenubarSelfTestRun, ASongThatCannotPlayFailsThePlayingChecks)
{
    const FixtureServer server({QStringLiteral("--status"), QStringLiteral("^/previews/=404")});
    const QuillfernRun::Outcome outcome = menubarRun(server, true);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    const std::map<QString, bool> checks = outcome.checks();
    for (const char* failing : {"song plays", "state shows playing once audio runs",
                                "menu has Pause, Next, Previous, Mini Player, Show, Quit"}) {
        ASSERT_TRUE(checks.contains(QString::fromUtf8(failing))) << failing << "\n" << outcome.explained();
        EXPECT_FALSE(checks.at(QString::fromUtf8(failing))) << failing;
    }
    const QString last =
        outcome.result.value(QLatin1String("checks")).toArray().last().toObject().value("check").toString();
    EXPECT_TRUE(last.startsWith(QStringLiteral("menu items: ["))) << last.toStdString();
}

// Only the second song's preview is refused: the engine still names that song after Next, but
// nothing of it is heard, and the check says so.
TEST_F(MenubarSelfTestRun, NextIsJudgedByTheSecondSongsSound)
{
    QString secondPreview;
    {
        const FixtureServer server;
        const QuillfernRun::Outcome outcome = menubarRun(server, true);
        ASSERT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
        // Only the current song's preview is fetched, and Next came last.
        for (const FixtureServer::Request& request : server.requests()) {
            if (request.path.startsWith(QLatin1String("/previews/"))) {
                secondPreview = request.path;
            }
        }
    }
    ASSERT_FALSE(secondPreview.isEmpty());
    const FixtureServer server({QStringLiteral("--status"),
                                QLatin1Char('^') + QRegularExpression::escape(secondPreview) + QStringLiteral("=404")});
    const QuillfernRun::Outcome outcome = menubarRun(server, true);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    const std::map<QString, bool> checks = outcome.checks();
    ASSERT_TRUE(checks.contains(QStringLiteral("song plays"))) << outcome.explained();
    EXPECT_TRUE(checks.at(QStringLiteral("song plays"))) << outcome.explained();
    ASSERT_TRUE(checks.contains(QStringLiteral("Next plays the second song"))) << outcome.explained();
    EXPECT_FALSE(checks.at(QStringLiteral("Next plays the second song"))) << outcome.explained();
}

} // namespace
} // namespace qf::test
