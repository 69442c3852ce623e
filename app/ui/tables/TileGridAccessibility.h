#pragma once

class QString;

namespace qf {

class TileGrid;

// What assistive technology sees of a tile grid: one button per tile, labelled "title, subtitle",
// identified as "tile", whose press opens the tile's collection. The grid paints its tiles without
// widgets, so the tiles are accessible elements of their own under the grid's.
struct TileGridAccessibility {
    // The identifier every tile's element carries (its user text).
    static const QString& tileIdentifier();
    // Makes grids accessible this way; once per process is enough, more calls change nothing.
    static void install();
    // Installs, and drops any element made for the grid while it was still being built, which
    // would show it as a plain scroll area with none of its tiles.
    static void attach(TileGrid& grid);
    // Tells assistive technology that the chosen tile moved, while the grid has the focus.
    static void selectionMoved(TileGrid& grid, int index);
};

} // namespace qf
