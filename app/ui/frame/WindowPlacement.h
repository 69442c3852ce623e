#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace qf {

// Where new windows first appear.
struct WindowPlacement {
    // Where a window goes: the top-left corner of its frame (the window manager's decorations
    // included), which a window manager keeps where it is asked, and the size inside them.
    struct Placement {
        QPoint framePosition;
        QSize clientSize;
        bool operator==(const Placement&) const = default;
    };

    // The decorations around `client` inside `frame`; none when the frame does not hold the client.
    static QMargins decorations(QRect frame, QRect client);

    // Centres the window on the main screen's visible area; leaves it where it is without a screen.
    static void centre(QWidget& window);

    // The frame moved, and shrunk where it must be, so that all of it lies in `available`: a frame
    // saved on a larger screen or at a smaller scale factor still opens whole.
    static QRect fitted(QRect frame, QRect available);

    // The window of `clientSize` inside `decorations`, with its frame at `framePosition` (centred
    // in `available` without one), fitted whole into `available`: the decorations take their
    // room from the window's size.
    static Placement placement(QSize clientSize, QMargins decorations, std::optional<QPoint> framePosition,
                               QRect available);

    // Places a window that has not been shown yet with `placement` on its screen (the main one
    // when `framePosition` is none or on no screen), given the decorations expected around it; its
    // minimum size gives way on a screen smaller than it. Once the window manager has framed it,
    // the window is fitted again with the decorations it really has.
    static void fitOnScreen(QWidget& window, std::optional<QPoint> framePosition, QMargins decorations);
};

} // namespace qf
