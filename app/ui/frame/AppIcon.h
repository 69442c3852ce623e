#pragma once

#include <QIcon>

namespace qf {

// The application's own icon, as the window, the status item and the desktop show it: the PNG
// sizes rendered from its drawing at build time, compiled into the program.
struct AppIcon {
    static constexpr auto name = "com.tolvane.quillfern";
    static constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

    // Empty in a binary built without the icon resources (the unit tests).
    static QIcon icon();
};

} // namespace qf
