#pragma once

#include <QIcon>

namespace qf {

// The application's own icon, as the window, the status item and the desktop show it: the PNG
// sizes rendered from its drawing at build time, compiled into the program.
struct AppIcon {
    static constexpr auto name = "com.tolvane.quillfern";
    static constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
    // The one size windows carry until the first frame is drawn: a window system is handed every
    // size of a window's icon as the window is made, and the larger ones cost the first frame
    // tens of milliseconds to read and send.
    static constexpr int firstFrameSize = 32;

    // Every size; empty in a binary built without the icon resources (the unit tests).
    static QIcon icon();
    // Only the first frame's size; empty like icon().
    static QIcon firstFrameIcon();
};

} // namespace qf
