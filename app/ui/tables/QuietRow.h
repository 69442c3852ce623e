#pragma once

class QPainter;
class QRect;

namespace qf {

// How the song and queue tables draw a selected row, the same with or without keyboard focus: the
// raised fill and a 2-pixel accent bar at the row's left edge. Unselected rows draw no background.
struct QuietRow {
    // Cells paint their own part of the row; only the first column carries the bar.
    static void paintSelection(QPainter& painter, const QRect& cell, bool firstColumn);
};

} // namespace qf
