#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class QByteArray;
class QWindow;

namespace qf {

// Floating windows that belong to no one workspace. On X11 a window asks the window manager to
// show it on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF and the sticky state); elsewhere (Wayland,
// no display) nothing happens. Main thread only.
struct WorkspaceWindows {
    static constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

    // Asks for it both ways the window manager reads: as properties, which it reads when the window
    // is mapped, and as messages, which it takes for a window it already manages. Call it before
    // each showing and again after.
    static void showOnEvery(QWindow& window);

    // A window's property as 32-bit values, if it has one (for checking what was asked).
    static std::optional<std::vector<std::uint32_t>> property(QWindow& window, const QByteArray& name);
    // The number of an X atom, 0 when there is no X display.
    static std::uint32_t atom(const QByteArray& name);
};

} // namespace qf
