/*
 * Tells whether a system tray can show the application's icon, and signals hostsChanged when one
 * may have appeared. It asks two places: the StatusNotifierWatcher service on D-Bus, through a
 * property read with a short timeout, and the owner of the X11 tray selection of screen 0. Word of
 * a change comes from the service's registration, its host-registered signal, or an X11 MANAGER
 * client message seen by a native event filter; after each, isHostPresent can be asked again. The
 * X11 filter is installed only when the given connection is the toolkit's own.
 */
#include "platform/tray/TrayHostWatcher.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qf {
namespace {

// Bounds how long isHostPresent blocks the calling thread on a watcher that does not answer.
constexpr int busTimeoutMilliseconds = 500;

xcb_connection_t* x11Connection()
{
    // Without a GUI application or outside X11 this is null, and the X11 checks stay off.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    // xcb replies are allocated with malloc, hence std::free; a failed request gives a null reply
    // and so XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace

TrayHostWatcher::TrayHostWatcher(QDBusConnection connection, QObject* parent)
    : TrayHostWatcher(std::move(connection), x11Connection(), parent)
{}

TrayHostWatcher::TrayHostWatcher(QDBusConnection connection, xcb_connection_t* x11, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), x11_(x11),
      serviceWatcher_(QString::fromLatin1(watcherService), connection_, QDBusServiceWatcher::WatchForRegistration)
{
    // Queued, so that a host has set itself up before it is asked.
    connect(&serviceWatcher_, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatcher::hostsChanged,
            Qt::QueuedConnection);
    // The D-Bus signal is subscribed only on a live connection; the X11 side is set up in any case
    // and returns early without a display.
    if (connection_.isConnected()) {
        connection_.connect(QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
                            QString::fromLatin1(watcherService), QStringLiteral("StatusNotifierHostRegistered"), this,
                            SIGNAL(hostsChanged()));
    }
    watchX11Tray();
}

TrayHostWatcher::~TrayHostWatcher()
{
    // managerAtom_ stays set only when watchX11Tray installed the filter, so it tells whether
    // there is one to remove.
    if (managerAtom_ != XCB_ATOM_NONE && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool TrayHostWatcher::isHostPresent() const
{
    return statusNotifierHostPresent() || x11TrayPresent();
}

bool TrayHostWatcher::statusNotifierHostPresent() const
{
    const QString service = QString::fromLatin1(watcherService);
    // A watcher service that is not registered answers false without a call, so no timeout is
    // spent on it.
    if (!connection_.isConnected() || !connection_.interface()->isServiceRegistered(service).value()) {
        return false;
    }
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << service << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = connection_.call(get, QDBus::Block, busTimeoutMilliseconds);
    // An error reply, a timeout or a property that is not a boolean all count as no host.
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

bool TrayHostWatcher::x11TrayPresent() const
{
    if (x11_ == nullptr || trayAtom_ == XCB_ATOM_NONE) {
        return false;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(x11_, xcb_get_selection_owner(x11_, trayAtom_), nullptr), &std::free);
    // An owned selection means a tray manager is running now.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void TrayHostWatcher::watchX11Tray()
{
    xcb_connection_t* connection = x11_;
    const xcb_window_t root = connection ? rootWindow(connection) : xcb_window_t{XCB_WINDOW_NONE};
    if (root == XCB_WINDOW_NONE) {
        return;
    }
    // The tray of the first screen, the one the application's windows are on.
    trayAtom_ = atom(connection, "_NET_SYSTEM_TRAY_S0");
    managerAtom_ = atom(connection, "MANAGER");
    // Word of a new tray comes through the toolkit's event filter, which sees only its own connection.
    if (trayAtom_ == XCB_ATOM_NONE || managerAtom_ == XCB_ATOM_NONE || connection != x11Connection()) {
        // Clearing managerAtom_ keeps the destructor from removing a filter that was never
        // installed; trayAtom_ stays set, so x11TrayPresent still works on another connection.
        managerAtom_ = XCB_ATOM_NONE;
        return;
    }
    // A new tray owner announces itself to the root window's structure listeners; keep the events
    // the toolkit already asked for.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), &std::free);
    // Setting the mask replaces the whole mask, so the toolkit's own events would be lost without
    // ORing them in.
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TrayHostWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client, as a tray's announcement is, so it is
    // masked off before comparing.
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // A MANAGER message carries the selection's atom in its second data word; only the tray's
        // selection counts.
        if (client->type == managerAtom_ && client->format == 32 && client->data.data32[1] == trayAtom_) {
            // Deferred to the event loop, so slots run outside the native filter; returning false
            // below lets the toolkit handle the event as well.
            QTimer::singleShot(0, this, &TrayHostWatcher::hostsChanged);
        }
    }
    return false;
}

} // namespace qf
