// Stands in for a desktop's system tray on the session bus: the StatusNotifierWatcher that
// status items register with, reporting a tray host present. Prints "READY" once it owns its
// name, then keeps it until ended.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QStringList>

#include <cstdio>

namespace {

// Exposes the watcher interface through an adaptor attached to a plain QObject. Its properties are
// read over D-Bus through the Q_PROPERTY getters.
class StatusNotifierWatcher : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)

public:
    explicit StatusNotifierWatcher(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    // Always reports a host, so status items treat a tray as present.
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const { return items; }

public slots:
    // Services are kept in registration order and never removed. A repeated registration is listed
    // twice.
    void RegisterStatusNotifierItem(const QString& service)
    {
        items.push_back(service);
        emit StatusNotifierItemRegistered(service);
    }
    // A host registration is accepted and ignored.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QObject watcher;
    // The adaptor is parented to watcher, so it lives and dies with it. Registering watcher
    // exports the adaptor's interface.
    new StatusNotifierWatcher(&watcher);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that sees the name also finds the
    // object.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "tray host: the session bus refused the watcher\n");
        return 1;
    }
    // The flush matters because stdout to a pipe is block-buffered. The waiting test reads this
    // line to know the name is owned.
    std::printf("READY\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "TrayHost.moc"
