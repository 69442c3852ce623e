/*
 * Checks that the grain tile is a 128 × 128 greyscale image holding fixed bytes at the start of
 * its first row and the end of its last, so the noise is the same on every run.
 */
#include "app/ui/ambient/AmbientImages.h"

#include <vector>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(AmbientImages, TheGrainTileIsTheSameNoiseEveryRun)
{
    const QImage& tile = AmbientImages::grainTile();
    ASSERT_EQ(tile.size(), QSize(128, 128));
    ASSERT_EQ(tile.format(), QImage::Format_Grayscale8);
    const uchar* first = tile.constScanLine(0);
    EXPECT_EQ(std::vector<int>(first, first + 8), (std::vector<int>{24, 232, 217, 33, 156, 5, 3, 79}));
    // Row 127 at offset 124 holds the last four bytes of the tile.
    const uchar* last = tile.constScanLine(127) + 124;
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{198, 50, 142, 252}));
}

} // namespace
} // namespace qf
