#pragma once

#include <QBrush>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>

class QPainter;

namespace qf {

// Fills and copies done in bands of a few dozen pixel rows. Qt's raster engine spreads a fill or
// copy over more than about a hundred rows across helper threads and waits for them, which costs
// more than the work itself, and far more on a busy machine, where the helpers wait for a core:
// a frame painted that way can come late although it has little to do.
struct ShortBands {
    // Device pixel rows per band, at most.
    static constexpr int rows = 60;

    static void fill(QPainter& painter, const QRect& area, const QBrush& brush);
    // Draw the whole picture with its top left corner at the point, as QPainter's drawPixmap and
    // drawImage do.
    static void draw(QPainter& painter, QPoint origin, const QPixmap& pixmap);
    static void draw(QPainter& painter, QPoint origin, const QImage& image);
};

} // namespace qf
