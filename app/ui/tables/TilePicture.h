#pragma once

#include "core/Collection.h"

#include <QImage>
#include <QPixmap>
#include <QRgb>

namespace qf {

// One tile of the grid drawn once at the screen's resolution on the canvas: the cover (or its
// placeholder) scaled to fill its square, the hairline around it, the title and the subtitle. A
// scrolled grid then only copies these pictures instead of scaling covers and laying out text.
struct TilePicture {
    // What a picture depends on besides its tile: colours that follow Increase Contrast, and the
    // device pixel ratio.
    struct Look {
        QRgb hairline = 0;
        QRgb muted = 0;
        qreal ratio = 1;

        static Look current(qreal ratio);
        bool operator==(const Look&) const = default;
    };

    // Draws into `picture`, reusing its pixels when their size fits. `cover` may be null: the
    // placeholder shows.
    static void draw(QPixmap& picture, const Collection& item, const QImage& cover, const Look& look);
};

} // namespace qf
