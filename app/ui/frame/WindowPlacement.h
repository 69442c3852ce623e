#pragma once

class QWidget;

namespace qf {

// Where new windows first appear.
struct WindowPlacement {
    // Centres the window on the main screen's visible area; leaves it where it is without a screen.
    static void centre(QWidget& window);
};

} // namespace qf
