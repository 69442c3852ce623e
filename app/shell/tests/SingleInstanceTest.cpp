/*
 * Tests SingleInstance, which claims a D-Bus name on a connection. The first claim wins, and a
 * later claim fails and makes the owner emit activationRequested. Without a bus, every claim
 * succeeds. The bus tests skip when no session bus is available and add the process id to the
 * name, so separate runs do not share it.
 */
#include "app/shell/SingleInstance.h"
#include "app/store/tests/StoreFakes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <chrono>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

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
        // A separately named connection is a different bus client from the first, as a second
        // launch would be.
        SingleInstance second(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-launch"), name);
        EXPECT_FALSE(second.claim());
    }
    // Activation arrives asynchronously, so the counter is waited on rather than read at once.
    QDBusConnection::disconnectFromBus("second-launch");
    EXPECT_TRUE(test::waitUntil([&] { return activations == 1; }));
}

TEST(SingleInstance, ALaunchWhileTheOwnerQuitsStartsOnceTheNameIsFree)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus";
    }
    const QString name = QStringLiteral("com.tolvane.quillfern.quitting%1").arg(QCoreApplication::applicationPid());
    // An owner past its event loop: it holds the name a little longer but answers nothing.
    QDBusConnection quitting = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "quitting-owner");
    // This connection registers the name but handles nothing on it, like an owner that has stopped
    // answering.
    ASSERT_TRUE(quitting.interface()->registerService(name).isValid());
    // The name is released after 300 ms, so claim must succeed after that, within the 60 s it is
    // given, rather than give up while the quitting owner holds it.
    QTimer::singleShot(300ms, [&quitting, &name] { quitting.unregisterService(name); });
    {
        SingleInstance later(QDBusConnection::sessionBus(), name, 60s);
        EXPECT_TRUE(later.claim());
        // Compares the name's owner with the default connection's unique name, which shows that
        // the later instance now holds it.
        EXPECT_EQ(QDBusConnection::sessionBus().interface()->serviceOwner(name).value().toStdString(),
                  QDBusConnection::sessionBus().baseService().toStdString());
    }
    QDBusConnection::disconnectFromBus("quitting-owner");
}

TEST(SingleInstance, WithoutABusEveryLaunchStarts)
{
    // A connection under a name that was never opened is not connected, and the claim still
    // succeeds.
    SingleInstance alone(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_TRUE(alone.claim());
}

} // namespace
} // namespace qf
