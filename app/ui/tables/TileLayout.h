#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace qf {

// Where the tiles of a grid go for a width: as many 150-wide columns as fit with 24 between them
// and 24 on both sides, each slot widened up to 180, the space left over on the right so the grid
// stays left-aligned. A grid narrower than one tile still gets a positive slot and no negative inset.
struct TileLayout {
    static constexpr int cover = 150;
    static constexpr int spacing = 24;
    static constexpr int inset = 24;
    static constexpr int maximumWidth = 180;
    static constexpr int itemHeight = 191;

    int columns = 1;
    int tileWidth = 1;
    int rightInset = 0;

    static TileLayout forWidth(int width);

    // The slot of the tile at an index, in content coordinates.
    QRect rectFor(int index) const;
    // The tile whose slot holds a point, if any of `count` tiles does.
    std::optional<int> indexAt(QPoint point, int count) const;
    // The height that holds `count` tiles with the insets above and below.
    int contentHeight(int count) const;

    bool operator==(const TileLayout&) const = default;
};

} // namespace qf
