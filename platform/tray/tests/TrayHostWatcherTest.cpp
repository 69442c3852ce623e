/*
 * Checks TrayHostWatcher's X11 side against an Xvfb server the test starts itself, so no desktop's
 * tray can answer. OwnDisplay owns the server process and one xcb connection to it, and records a
 * problem string instead of failing, which the test asserts empty before anything else. The test
 * then takes and drops ownership of the screen-0 tray selection through that same connection,
 * asking the watcher after each step.
 */
#include "platform/tray/TrayHostWatcher.h"

#include "tests/support/EndsWithTest.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace qf {
namespace {

// An X server of the test's own on a free display, and a connection to it.
class OwnDisplay {
public:
    OwnDisplay()
    {
        test::endsWithTest(server_);
        // -displayfd 1 has Xvfb pick a free display and write its number to standard output;
        // -nolisten tcp keeps it to a local socket.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // Xvfb writes the display's number once it takes connections.
        const QDeadlineTimer deadline(60000);
        // Waits until a whole line is readable; the loop also ends when a wait times out or Xvfb
        // exits, and the line read below is then empty.
        while (!server_.canReadLine() && server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty()) {
            problem_ = "Xvfb did not start: " + server_.readAllStandardError().toStdString();
            return;
        }
        connection_ = xcb_connect((":" + number).constData(), nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            problem_ = "no connection to display :" + number.toStdString();
        }
    }

    ~OwnDisplay()
    {
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
        // Asked to end, Xvfb takes away its lock file and socket.
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(10000);
        }
    }

    const std::string& problem() const { return problem_; }
    xcb_connection_t* connection() const { return connection_; }

private:
    QProcess server_;
    xcb_connection_t* connection_ = nullptr;
    std::string problem_;
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // xcb replies are allocated with malloc, so std::free releases them; a failed request gives a
    // null reply and XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The X11 tray is there while a window owns the tray selection, and only then; no session bus here.
TEST(TrayHostWatcherTest, AnX11TrayCountsOnlyWhileItsSelectionHasAnOwner)
{
    const OwnDisplay display;
    ASSERT_EQ(display.problem(), "");
    xcb_connection_t* x11 = display.connection();
    // A connection by a name never opened is not connected, so only the X11 tray can count as a
    // host.
    const TrayHostWatcher watcher(QDBusConnection(QStringLiteral("not-connected")), x11);
    EXPECT_FALSE(watcher.isHostPresent()) << "a tray selection with no owner";

    const xcb_window_t tray = xcb_generate_id(x11);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11)).data;
    xcb_create_window(x11, XCB_COPY_FROM_PARENT, tray, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(x11, "_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(x11, tray, selection, XCB_CURRENT_TIME);
    EXPECT_TRUE(watcher.isHostPresent()) << "a tray selection with an owner";

    // A selection whose owner window is destroyed goes back to having no owner.
    xcb_destroy_window(x11, tray);
    EXPECT_FALSE(watcher.isHostPresent()) << "the tray's window is gone";
}

} // namespace
} // namespace qf
