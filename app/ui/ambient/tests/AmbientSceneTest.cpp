#include "app/ui/ambient/AmbientScene.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(AmbientScene, LayersScaleWithTheLongerSide)
{
    const AmbientScene::Layout layout = AmbientScene::layout(QSizeF(800, 500));
    // 880 square reaching 200 past the left and top edges.
    EXPECT_EQ(layout.light, QRectF(-200, -200, 880, 880));
    EXPECT_EQ(layout.glow, QRectF(40, -110, 720, 720));
    EXPECT_EQ(layout.ray, QSizeF(280, 1600));
    EXPECT_EQ(layout.rayCentre, QPointF(240, 150));
}

} // namespace
} // namespace qf
