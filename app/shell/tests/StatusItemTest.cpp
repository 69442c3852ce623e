/*
 * Checks that a StatusItem made with no tray host on the session bus has no tray icon at first,
 * and creates one once a fake StatusNotifierWatcher takes the watcher service. It also checks that
 * only a Trigger activation counts as a click. The fake runs on its own thread behind its own bus
 * connection, so the item's blocking D-Bus calls from the main thread get answered while the main
 * thread waits. The test skips when there is no session bus or a watcher is already registered.
 * Teardown unregisters, disconnects, deletes the watcher on its thread and then stops that thread.
 */
#include "app/shell/StatusItem.h"
#include "app/store/tests/StoreFakes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace qf {
namespace {

// A tray host's StatusNotifierWatcher, served on a thread of its own so that the application's
// blocking questions to it are answered.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // Fixed answers to the properties a client may read: a host is always reported as registered,
    // and no items are listed.
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return {}; }

public slots:
    // Registrations are accepted and ignored; the test needs only the calls to return.
    void RegisterStatusNotifierItem(const QString&) {}
    void RegisterStatusNotifierHost(const QString&) {}
};

// Runs the event loop in 20 ms slices until the condition holds or 60 seconds pass. It returns the
// condition's final value, so a timeout gives false.
bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

TEST(StatusItem, AppearsWhenATrayHostStartsLaterAndALeftClickAsksForTheWindow)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus (the test script runs tests under dbus-run-session)";
    }
    const QString service = QString::fromLatin1(TrayHostWatcher::watcherService);
    // With a watcher already present the item could find a tray at once, so the late appearance
    // could not be tested.
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value()) {
        GTEST_SKIP() << "a tray host is already on this bus";
    }
    test::StoreRig rig;
    int clicks = 0;
    StatusItem item(*rig.store, {}, [&clicks] { ++clicks; });
    // With no host on the bus, no icon exists yet.
    EXPECT_EQ(item.trayIcon(), nullptr);
    EXPECT_FALSE(item.isShown());

    QThread hostThread;
    hostThread.start();
    // Created without a parent so that it can be moved; its D-Bus calls are then served on
    // hostThread.
    auto* watcher = new FakeStatusNotifierWatcher;
    watcher->moveToThread(&hostThread);
    const QString hostName = QStringLiteral("status-item-test-host");
    // A separately named connection makes the service belong to a bus client other than the
    // application's own session connection.
    QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, hostName);
    EXPECT_TRUE(host.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                                    QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots));
    EXPECT_TRUE(host.registerService(service));

    EXPECT_TRUE(waitFor([&item] { return item.trayIcon() != nullptr; }));
    if (QSystemTrayIcon* tray = item.trayIcon()) {
        EXPECT_EQ(tray->toolTip(), "Quillfern");
        EXPECT_EQ(tray->contextMenu(), &item.menu());
        // A Context activation must not count as a click; only the Trigger activation that follows
        // does.
        emit tray->activated(QSystemTrayIcon::Context);
        EXPECT_EQ(clicks, 0);
        emit tray->activated(QSystemTrayIcon::Trigger);
        EXPECT_EQ(clicks, 1);
    }

    host.unregisterService(service);
    host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(hostName);
    // The watcher lives on hostThread, so it is deleted there. The blocking queued call waits for
    // the delete before the thread is asked to quit.
    QMetaObject::invokeMethod(
        watcher, [watcher] { delete watcher; }, Qt::BlockingQueuedConnection);
    hostThread.quit();
    hostThread.wait();
}

} // namespace
} // namespace qf

#include "StatusItemTest.moc"
