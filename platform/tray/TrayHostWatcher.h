#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <cstdint>

struct xcb_connection_t;

namespace qf {

// Whether a tray host is there to show a status item, and word when one starts: a
// StatusNotifierWatcher with a host on the session bus, or an X11 system tray (the "MANAGER"
// message its owner sends when it takes the tray selection). Asking never goes through
// QSystemTrayIcon, which settles for the rest of the process on the kind of tray it first finds.
// Main thread only.
class TrayHostWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    static constexpr auto watcherService = "org.kde.StatusNotifierWatcher";

    // Looks for an X11 tray on the display of the application's windows.
    explicit TrayHostWatcher(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    // Looks for an X11 tray through `x11`, none when null; word of a new tray comes only through the
    // application's own connection.
    TrayHostWatcher(QDBusConnection connection, xcb_connection_t* x11, QObject* parent = nullptr);
    ~TrayHostWatcher() override;

    bool isHostPresent() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A host may have started (or restarted): ask again, and register again with it.
    void hostsChanged();

private:
    bool statusNotifierHostPresent() const;
    bool x11TrayPresent() const;
    void watchX11Tray();

    QDBusConnection connection_;
    xcb_connection_t* x11_;
    QDBusServiceWatcher serviceWatcher_;
    std::uint32_t trayAtom_ = 0;
    std::uint32_t managerAtom_ = 0;
};

} // namespace qf
