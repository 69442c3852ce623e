#include "app/ui/ambient/AmbientTiles.h"

#include <QRegion>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The tiles cover every pixel of the view once, whether or not its sides are whole tiles: a pixel
// no tile holds would never be redrawn as the layers move, and a tile past the view's edges would
// repaint what is not there.
TEST(AmbientTiles, TheTilesCoverTheViewOnce)
{
    constexpr int side = AmbientTiles::tileSide;
    for (const QSize size : {QSize(1, 1), QSize(side, side), QSize(side + 1, side - 1), QSize(820, 520),
                             QSize(3 * side, 7 * side + 5), QSize(1920, 1200)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QSize grid = AmbientTiles::tileGrid(size);
        QRegion covered;
        qint64 area = 0;
        for (int index = 0; index < grid.width() * grid.height(); ++index) {
            const QRect tile = AmbientTiles::tileRect(index, grid, size);
            EXPECT_FALSE(tile.isEmpty()) << index;
            covered += tile;
            area += qint64(tile.width()) * tile.height();
        }
        EXPECT_EQ(covered, QRegion(QRect(QPoint(), size)));
        EXPECT_EQ(area, qint64(size.width()) * size.height());
    }
}

// No tile is drawn again until one has changed by a visible step; then every tile that has come
// half way is drawn with it.
TEST(AmbientTiles, TilesAreDrawnAgainOnceOneHasChangedByAVisibleStep)
{
    constexpr double step = AmbientTiles::visibleStep;
    const std::pair<std::vector<double>, std::vector<bool>> cases[] = {
        {{step - 0.01, step / 2, 0}, {false, false, false}},
        {{0, step, step / 2, step / 2 - 0.01}, {false, true, true, false}},
        {{step / 2, 3 * step, step}, {true, true, true}},
    };
    for (const auto& [changes, stale] : cases) {
        SCOPED_TRACE(testing::PrintToString(changes));
        EXPECT_EQ(AmbientTiles::staleTiles(changes), stale);
    }
}

} // namespace
} // namespace qf
