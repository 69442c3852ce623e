#include "app/ui/ambient/AmbientTiles.h"

#include "app/ui/ambient/AmbientChangeMeasure.h"

#include <algorithm>

namespace qf {

QSize AmbientTiles::tileGrid(QSize size)
{
    return {(size.width() + tileSide - 1) / tileSide, (size.height() + tileSide - 1) / tileSide};
}

QRect AmbientTiles::tileRect(int index, QSize grid, QSize size)
{
    return QRect(index % grid.width() * tileSide, index / grid.width() * tileSide, tileSide, tileSide) &
           QRect(QPoint(), size);
}

std::vector<bool> AmbientTiles::staleTiles(const std::vector<double>& changes)
{
    std::vector<bool> stale(changes.size(), false);
    if (std::none_of(changes.begin(), changes.end(), [](double change) { return change >= visibleStep; }))
        return stale;
    for (std::size_t index = 0; index < changes.size(); ++index)
        stale[index] = changes[index] >= visibleStep / 2;
    return stale;
}

QRegion AmbientTiles::takeStale(const AmbientScene::Pose& drawn, const AmbientScene::Pose& now, QSize size,
                                const QColor& glow)
{
    const QSize grid = tileGrid(size);
    if (grid != grid_) {
        grid_ = grid;
        poses_.assign(static_cast<std::size_t>(grid.width() * grid.height()), drawn);
    }
    const AmbientChangeMeasure measure(size, glow);
    // A pixel near a tile's edge is blended from small pixels up to a small pixel beyond it.
    const auto reachOf = [this](const QRectF& area) { return area.adjusted(-divisor_, -divisor_, divisor_, divisor_); };
    // Most frames no tile is due: the change over the whole view from each pose the tiles were drawn
    // at (tiles drawn together share one) bounds every tile's, and spares measuring each.
    const QRectF view = reachOf(QRectF(QRect(QPoint(), size)));
    double bound = 0;
    for (std::size_t index = 0; index < poses_.size(); ++index) {
        if (index == 0 || !AmbientScene::samePose(poses_[index], poses_[index - 1]))
            bound = std::max(bound, measure(poses_[index], now, view));
    }
    if (bound < visibleStep)
        return {};
    std::vector<double> changes(poses_.size());
    for (std::size_t index = 0; index < poses_.size(); ++index)
        changes[index] = measure(poses_[index], now, reachOf(QRectF(tileRect(int(index), grid, size))));
    const std::vector<bool> due = staleTiles(changes);
    QRegion stale;
    for (std::size_t index = 0; index < poses_.size(); ++index) {
        if (due[index]) {
            stale += tileRect(int(index), grid, size);
            poses_[index] = now;
        }
    }
    return stale;
}

} // namespace qf
