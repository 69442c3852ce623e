#include "app/ui/tables/TileLayout.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(TileLayout, ColumnsWidthsAndInsetsForAWidth)
{
    struct Case {
        int width, columns, tileWidth, rightInset;
    };
    // A grid narrower than one tile keeps a positive tile width and no negative inset.
    for (const Case& c : {Case{1000, 5, 171, 25}, Case{300, 1, 180, 96}, Case{150, 1, 102, 24}, Case{40, 1, 1, 15},
                          Case{30, 1, 1, 5}, Case{0, 1, 1, 0}, Case{-20, 1, 1, 0}}) {
        const TileLayout layout = TileLayout::forWidth(c.width);
        EXPECT_EQ(layout.columns, c.columns) << c.width;
        EXPECT_EQ(layout.tileWidth, c.tileWidth) << c.width;
        EXPECT_EQ(layout.rightInset, c.rightInset) << c.width;
    }
}

TEST(TileLayout, RectsAndHitsFollowTheRowsAndLeaveTheGapsEmpty)
{
    const TileLayout layout = TileLayout::forWidth(1000);
    EXPECT_EQ(layout.rectFor(0), QRect(24, 24, 171, 191));
    EXPECT_EQ(layout.rectFor(6), QRect(24 + 195, 24 + 215, 171, 191));
    EXPECT_EQ(layout.indexAt({30, 30}, 7), 0);
    EXPECT_EQ(layout.indexAt({250, 300}, 7), 6);
    EXPECT_EQ(layout.indexAt({24 + 171 + 5, 30}, 7), std::nullopt); // the gap between columns
    EXPECT_EQ(layout.indexAt({10, 30}, 7), std::nullopt);           // the left inset
    EXPECT_EQ(layout.indexAt({450, 300}, 7), std::nullopt);         // past the last tile
    EXPECT_EQ(layout.contentHeight(0), 48);
    EXPECT_EQ(layout.contentHeight(6), 48 + 2 * 191 + 24);
}

} // namespace
} // namespace qf
