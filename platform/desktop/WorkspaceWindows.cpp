/*
 * Asks an X11 window manager, through Qt's XCB connection, to show a window on every desktop, and
 * reads window properties back. Each public method first looks up the connection and does nothing
 * when there is none. showOnEvery interns three atoms and writes the sticky state and the desktop
 * number as properties. It then sends the same requests as client messages to the root window and
 * flushes.
 */
#include "platform/desktop/WorkspaceWindows.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace qf {

namespace {

// The EWMH action value for adding a state in a _NET_WM_STATE message.
constexpr std::uint32_t addState = 1;
// The EWMH source indication for a normal application.
constexpr std::uint32_t fromApplication = 1;

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t atomOn(xcb_connection_t* x, const QByteArray& name)
{
    // only_if_exists is 0, so an atom the server lacks is created.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(x, cookie, nullptr), &std::free);
    // A failed request gives XCB_ATOM_NONE rather than a null dereference.
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::optional<std::vector<std::uint32_t>> read(xcb_connection_t* x, xcb_window_t window, std::uint32_t property)
{
    // Reads at most 1024 32-bit units from the start, without deleting the property.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x, cookie, nullptr), &std::free);
    // A missing property, or one not in 32-bit units, counts as absent.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes for format 32, so dividing by 4 gives the count of values.
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

void sendToRoot(xcb_connection_t* x, xcb_window_t window, std::uint32_t type, std::array<std::uint32_t, 5> data)
{
    // Messages go to the first screen's root window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    if (!screen)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // These masks are how a window manager receives EWMH requests on the root.
    xcb_send_event(x, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

std::uint32_t WorkspaceWindows::atom(const QByteArray& name)
{
    xcb_connection_t* x = connection();
    return x ? atomOn(x, name) : std::uint32_t{XCB_ATOM_NONE};
}

void WorkspaceWindows::showOnEvery(QWindow& window)
{
    xcb_connection_t* x = connection();
    if (!x)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::uint32_t state = atomOn(x, "_NET_WM_STATE");
    const std::uint32_t sticky = atomOn(x, "_NET_WM_STATE_STICKY");
    const std::uint32_t desktop = atomOn(x, "_NET_WM_DESKTOP");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE)
        return;

    // A window without the property starts from an empty list.
    std::vector<std::uint32_t> states = read(x, id, state).value_or(std::vector<std::uint32_t>());
    // Sticky is appended only when absent, so repeated calls keep exactly one entry.
    if (std::find(states.begin(), states.end(), sticky) == states.end()) {
        states.push_back(sticky);
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    }
    // The desktop property is replaced on every call.
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);

    // Data words: action, first state, no second state, source.
    sendToRoot(x, id, state, {addState, sticky, 0, fromApplication, 0});
    // Data words: desktop number, source.
    sendToRoot(x, id, desktop, {allDesktops, fromApplication, 0, 0, 0});
    // The requests are sent now instead of waiting for the next flush.
    xcb_flush(x);
}

std::optional<std::vector<std::uint32_t>> WorkspaceWindows::property(QWindow& window, const QByteArray& name)
{
    xcb_connection_t* x = connection();
    if (!x)
        return std::nullopt;
    const std::uint32_t property = atomOn(x, name);
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    return read(x, static_cast<xcb_window_t>(window.winId()), property);
}

} // namespace qf
