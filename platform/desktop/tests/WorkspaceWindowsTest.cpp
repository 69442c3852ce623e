#include "platform/desktop/WorkspaceWindows.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace qf {
namespace {

bool contains(const std::optional<std::vector<std::uint32_t>>& values, std::uint32_t value)
{
    return values && std::find(values->begin(), values->end(), value) != values->end();
}

// The floating players' kind of window: a frameless utility window above the others.
TEST(WorkspaceWindows, AFramelessUtilityWindowAsksForEveryDesktopBeforeAndAfterItIsShown)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display, not " << QGuiApplication::platformName().toStdString();
    QWidget panel(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel.resize(340, 84);
    panel.winId();
    QWindow& window = *panel.windowHandle();
    WorkspaceWindows::showOnEvery(window);
    WorkspaceWindows::showOnEvery(window);
    panel.show();
    WorkspaceWindows::showOnEvery(window);

    const std::uint32_t sticky = WorkspaceWindows::atom("_NET_WM_STATE_STICKY");
    ASSERT_NE(sticky, 0u);
    const auto states = WorkspaceWindows::property(window, "_NET_WM_STATE");
    EXPECT_TRUE(contains(states, sticky));
    EXPECT_EQ(std::count(states->begin(), states->end(), sticky), 1) << "asked once however often it is called";
    EXPECT_EQ(WorkspaceWindows::property(window, "_NET_WM_DESKTOP"),
              std::vector<std::uint32_t>{WorkspaceWindows::allDesktops});
    // What Qt gives such a window: the utility type, and no decorations (Motif hints: flags, functions,
    // decorations; the decorations flag set and none asked for).
    EXPECT_TRUE(contains(WorkspaceWindows::property(window, "_NET_WM_WINDOW_TYPE"),
                         WorkspaceWindows::atom("_NET_WM_WINDOW_TYPE_UTILITY")));
    const auto motif = WorkspaceWindows::property(window, "_MOTIF_WM_HINTS");
    ASSERT_TRUE(motif && motif->size() >= 3);
    EXPECT_TRUE((*motif)[0] & 2u);
    EXPECT_EQ((*motif)[2], 0u);
}

} // namespace
} // namespace qf
