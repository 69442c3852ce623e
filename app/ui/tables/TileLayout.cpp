/*
 * Computes where tiles go for a viewport width and maps between tile indices, their slots and
 * points.
 */
#include "app/ui/tables/TileLayout.h"

#include <algorithm>

namespace qf {

TileLayout TileLayout::forWidth(int width)
{
    TileLayout layout;
    // For a width of 1100: columns = 1076/174 = 6, gaps = 120, tileWidth = 932/6 = 155, rightInset
    // = 1100-24-930-120 = 26.
    layout.columns = std::max((width - 2 * inset + spacing) / (cover + spacing), 1);
    const int gaps = (layout.columns - 1) * spacing;
    layout.tileWidth = std::clamp((width - 2 * inset - gaps) / layout.columns, 1, maximumWidth);
    layout.rightInset = std::max(width - inset - layout.columns * layout.tileWidth - gaps, 0);
    return layout;
}

QRect TileLayout::rectFor(int index) const
{
    const int row = index / columns;
    const int column = index % columns;
    return {inset + column * (tileWidth + spacing), inset + row * (itemHeight + spacing), tileWidth, itemHeight};
}

std::optional<int> TileLayout::indexAt(QPoint point, int count) const
{
    if (point.x() < inset || point.y() < inset)
        return std::nullopt;
    const int column = (point.x() - inset) / (tileWidth + spacing);
    const int row = (point.y() - inset) / (itemHeight + spacing);
    if (column >= columns)
        return std::nullopt;
    const int index = row * columns + column;
    // A point in the spacing between tiles still gives a row and column, but it lies outside that
    // slot, so it hits nothing.
    if (index >= count || !rectFor(index).contains(point))
        return std::nullopt;
    return index;
}

int TileLayout::contentHeight(int count) const
{
    // Zero tiles still give the two insets, 48 pixels.
    const int rows = (std::max(count, 0) + columns - 1) / columns;
    return 2 * inset + rows * itemHeight + std::max(rows - 1, 0) * spacing;
}

} // namespace qf
