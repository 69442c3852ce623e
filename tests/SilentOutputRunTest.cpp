#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// SDL knows no driver of that name and no real output opens: the program plays silently on SDL's
// dummy driver, as on a machine without a sound device. Frames written there reach no one.
QuillfernRun::Outcome withoutSoundDevice(const QStringList& arguments, const QByteArray& prefix,
                                         const FixtureServer& server)
{
    QProcessEnvironment overrides;
    overrides.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("bogus"));
    return QuillfernRun::untilLine(arguments, prefix, server, overrides);
}

TEST(SilentOutputRun, NothingPlayedWithoutASoundDeviceCountsAsHeard)
{
    const FixtureServer server;
    const QuillfernRun::Outcome queue =
        withoutSoundDevice({QStringLiteral("--selftest"), QStringLiteral("queue")}, "SELFTEST ", server);
    ASSERT_FALSE(queue.line.isEmpty()) << queue.explained();
    EXPECT_FALSE(queue.result.value(QLatin1String("pass")).toBool()) << queue.explained();
    QStringList failed;
    for (const QJsonValue& check : queue.result.value(QLatin1String("checks")).toArray()) {
        if (!check.toObject().value(QLatin1String("ok")).toBool()) {
            failed.push_back(check.toObject().value(QLatin1String("check")).toString());
        }
    }
    EXPECT_TRUE(failed.contains(QStringLiteral("context plays"))) << queue.explained();
    EXPECT_TRUE(failed.contains(QStringLiteral("Next plays the top of Playing next"))) << queue.explained();

    const QuillfernRun::Outcome click =
        withoutSoundDevice({QStringLiteral("--bench"), QStringLiteral("click")}, "BENCH ", server);
    ASSERT_FALSE(click.line.isEmpty()) << click.explained();
    EXPECT_EQ(click.result.value(QLatin1String("error")).toString(),
              "no sound output was found: the clicked song played silently")
        << click.explained();
    EXPECT_FALSE(click.result.contains(QLatin1String("msToAdvancing"))) << click.explained();
}

} // namespace
} // namespace qf::test
