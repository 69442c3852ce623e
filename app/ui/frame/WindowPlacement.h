#pragma once

#include <QRect>

class QWidget;

namespace qf {

// Where new windows first appear.
struct WindowPlacement {
    // Centres the window on the main screen's visible area; leaves it where it is without a screen.
    static void centre(QWidget& window);

    // The frame moved, and shrunk where it must be, so that all of it lies in `available`: a frame
    // saved on a larger screen or at a smaller scale factor still opens whole.
    static QRect fitted(QRect frame, QRect available);

    // Keeps the window whole on its screen (the main one when `centred` or when its frame is on
    // none), centring it first when asked; its minimum size gives way on a screen smaller than it.
    static void fitOnScreen(QWidget& window, bool centred);
};

} // namespace qf
