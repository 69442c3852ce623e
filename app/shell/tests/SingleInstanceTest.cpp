#include "app/shell/SingleInstance.h"
#include "app/store/tests/StoreFakes.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(SingleInstance, ALaterLaunchActivatesTheOwnerInsteadOfStarting)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus";
    }
    const QString name = QStringLiteral("com.tolvane.quillfern.test%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(QDBusConnection::sessionBus(), name);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&activations] { ++activations; });
    ASSERT_TRUE(first.claim());

    {
        SingleInstance second(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-launch"), name);
        EXPECT_FALSE(second.claim());
    }
    QDBusConnection::disconnectFromBus("second-launch");
    EXPECT_TRUE(test::waitUntil([&] { return activations == 1; }));
}

TEST(SingleInstance, WithoutABusEveryLaunchStarts)
{
    SingleInstance alone(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_TRUE(alone.claim());
}

} // namespace
} // namespace qf
