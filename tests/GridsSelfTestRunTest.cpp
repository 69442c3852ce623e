#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// With a screen reader's bus on the run's session and Qt's bridge to it always on, as on a
// desktop with accessibility turned on, on the X server the tests run with.
TEST(GridsSelfTestRun, ArrowKeysWalkEveryTileGridWithAccessibilityOn)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    const FixtureServer server;
    QProcessEnvironment accessibility;
    accessibility.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    accessibility.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // Asking for the accessibility bus's address starts it on the run's session bus.
    const QStringList accessibilityBus{
        QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress "
                       "&& exec sleep 600")};
    const QuillfernRun::Outcome outcome = QuillfernRun::untilLine(
        {QStringLiteral("--selftest"), QStringLiteral("grids")}, "SELFTEST ", server, accessibility, accessibilityBus);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    // Accessibility on, then a walk and a listing for each of the three grids.
    EXPECT_EQ(outcome.result.value(QLatin1String("checks")).toArray().size(), 7) << outcome.explained();
}

} // namespace
} // namespace qf::test
