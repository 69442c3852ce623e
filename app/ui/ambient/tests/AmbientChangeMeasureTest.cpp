/*
 * Tests the change measure against the tiles' redraw threshold. One frame's change stays under a
 * visible step, while poses two seconds apart exceed it. A tile never changes more than the whole
 * view, and some tile comes close to the whole view's change, so bounding by the view neither
 * hides nor delays redraws.
 */
#include "app/ui/ambient/AmbientChangeMeasure.h"
#include "app/ui/ambient/AmbientField.h"
#include "app/ui/ambient/AmbientScene.h"
#include "app/ui/ambient/AmbientTiles.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(AmbientChangeMeasure, ASingleFrameMovesTheLargeLayersByLessThanAVisibleStep)
{
    const QSizeF size(1920, 1200);
    const QColor bright(255, 200, 40);
    double largestFrame = 0;
    // Steps through one minute of animation at the field's frame interval, comparing each frame's
    // pose with the next.
    for (double t = 0; t < 60; t += AmbientField::frameMilliseconds / 1000.0) {
        const double next = t + AmbientField::frameMilliseconds / 1000.0;
        largestFrame = std::max(largestFrame, AmbientChangeMeasure::visibleChange(
                                                  AmbientScene::poseAt(t), AmbientScene::poseAt(next), size, bright));
    }
    EXPECT_LT(largestFrame, AmbientTiles::visibleStep);
    // A gap of a few seconds must cross the threshold, or the large layers would never be redrawn.
    EXPECT_GT(AmbientChangeMeasure::visibleChange(AmbientScene::poseAt(0), AmbientScene::poseAt(2), size, bright),
              AmbientTiles::visibleStep);
    // The same pose must measure exactly zero, not a rounding residue.
    EXPECT_EQ(AmbientChangeMeasure::visibleChange(AmbientScene::poseAt(3), AmbientScene::poseAt(3), size, bright), 0);
}

TEST(AmbientChangeMeasure, ATileChangesAtMostAsMuchAsTheWholeViewAndTheBreathingGlowLeavesTheCornersAlone)
{
    const QSizeF size(1920, 1200);
    const QColor glow(255, 200, 40);
    const QRectF corner(0, 0, AmbientTiles::tileSide, AmbientTiles::tileSide);
    const QRectF middle(880, 520, AmbientTiles::tileSide, AmbientTiles::tileSide);
    const AmbientScene::Pose rest{QPointF(), 0.3, 0};
    const AmbientScene::Pose breathed{QPointF(), 0.4, 0};
    // Only the glow's opacity changes here, so the corner tile must not change at all while the
    // middle one does.
    EXPECT_EQ(AmbientChangeMeasure::visibleChange(rest, breathed, size, glow, corner), 0);
    EXPECT_GT(AmbientChangeMeasure::visibleChange(rest, breathed, size, glow, middle), 0);

    // These cover breathing alone, drift alone, sweep alone, and all three at once through real
    // poses six seconds apart.
    const std::pair<AmbientScene::Pose, AmbientScene::Pose> moves[] = {
        {rest, breathed},
        {rest, {QPointF(30, 20), 0.3, 0}},
        {rest, {QPointF(), 0.3, 0.05}},
        {AmbientScene::poseAt(3), AmbientScene::poseAt(9)},
    };
    for (const auto& [from, to] : moves) {
        const double whole = AmbientChangeMeasure::visibleChange(from, to, size, glow);
        EXPECT_GT(whole, 0);
        double largest = 0;
        for (int y = 0; y < size.height(); y += AmbientTiles::tileSide) {
            for (int x = 0; x < size.width(); x += AmbientTiles::tileSide) {
                // Cut to the view as the tiles are: 1200 / 160 is 7.5, so the last row of tiles is
                // half height.
                const QRectF tile =
                    QRectF(x, y, AmbientTiles::tileSide, AmbientTiles::tileSide) & QRectF(QPointF(), size);
                const double change = AmbientChangeMeasure::visibleChange(from, to, size, glow, tile);
                // The 1e-9 allows for floating-point rounding between the two measurements.
                EXPECT_LE(change, whole + 1e-9);
                largest = std::max(largest, change);
            }
        }
        // Somewhere the whole view's change is reached, or the tiles would be drawn late.
        EXPECT_NEAR(largest, whole, whole * 0.1);
    }
}

} // namespace
} // namespace qf
