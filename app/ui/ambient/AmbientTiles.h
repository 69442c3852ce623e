#pragma once

#include "app/ui/ambient/AmbientScene.h"

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

namespace qf {

// The large layers are redrawn tile by tile, each once it has changed by a visible step, since
// the glow breathes most in the middle and hardly at all near the edges. This keeps the pose each
// tile of the view was last drawn at.
class AmbientTiles {
public:
    // The change, in 8-bit colour steps, at which the large layers are drawn again. They are soft:
    // a step of one spread over a blob hundreds of pixels wide is not seen, and drawing at every
    // such step redraws the whole window twice as often.
    static constexpr double visibleStep = 2;
    static constexpr int tileSide = 160;
    // How many tiles across and down cover a view of `size`, and the tile at `index`, counted row
    // by row, cut to the view.
    static QSize tileGrid(QSize size);
    static QRect tileRect(int index, QSize grid, QSize size);
    // Which tiles to draw again, from how much each has changed since it was drawn: none until one
    // has changed by a visible step, then every one that has come half way, so that tiles are
    // redrawn together rather than each in a frame of its own.
    static std::vector<bool> staleTiles(const std::vector<double>& changes);

    // For layers drawn at 1/`divisor` of the view's size and scaled up.
    explicit AmbientTiles(int divisor) : divisor_(divisor) {}

    // The tiles of a view of `size` with this glow colour to draw again (see staleTiles); from now
    // on they count as drawn at `now`. Tiles not yet counted, after a resize or restart(), count as
    // drawn at `drawn`, the pose the whole view was last drawn at.
    QRegion takeStale(const AmbientScene::Pose& drawn, const AmbientScene::Pose& now, QSize size, const QColor& glow);
    // All of the view was drawn at one pose: the tiles start again from there.
    void restart() { grid_ = QSize(); }

private:
    int divisor_;
    // The pose each tile of the view was last drawn at, row by row, `grid_` wide.
    std::vector<AmbientScene::Pose> poses_;
    QSize grid_;
};

} // namespace qf
