/*
 * Tests the ambient background widget: its grain tile is fixed noise, its layers are laid out from
 * its size, a tint change rebuilds its sprites once while the same tint again rebuilds nothing,
 * and its animation advances only while it runs, is shown and reduce motion is off. Reduce motion
 * is overridden in each test that depends on it and cleared at the end so the system setting is
 * back for later tests.
 */
#include "app/ui/frame/AmbientField.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(AmbientField, TheGrainTileIsTheSameNoiseEveryRun)
{
    // Pinning bytes at the start of the first row and the end of the last catches any change to
    // how the noise is made.
    const QImage& tile = AmbientField::grainTile();
    ASSERT_EQ(tile.size(), QSize(128, 128));
    ASSERT_EQ(tile.format(), QImage::Format_Grayscale8);
    const uchar* first = tile.constScanLine(0);
    EXPECT_EQ(std::vector<int>(first, first + 8), (std::vector<int>{24, 232, 217, 33, 156, 5, 3, 79}));
    const uchar* last = tile.constScanLine(127) + 124;
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{198, 50, 142, 252}));
}

TEST(AmbientField, LayersScaleWithTheLongerSide)
{
    // With a longer side of 800, the expected light, glow and ray sizes are 1.1, 0.9, 0.35 and 2
    // times it, and the ray centre is 0.3 of width and height.
    const AmbientField::Layout layout = AmbientField::layout(QSizeF(800, 500));
    // 880 square reaching 200 past the left and top edges.
    EXPECT_EQ(layout.light, QRectF(-200, -200, 880, 880));
    EXPECT_EQ(layout.glow, QRectF(40, -110, 720, 720));
    EXPECT_EQ(layout.ray, QSizeF(280, 1600));
    EXPECT_EQ(layout.rayCentre, QPointF(240, 150));
}

TEST(AmbientField, TheGlowTakesTheTintAndTheSameTintAgainRebuildsNothing)
{
    // The tint is the artwork's first colour, 0xFF8000 read as 255,128,0; with no first colour
    // there is none, whatever the second.
    EXPECT_EQ(AmbientField::tintFor(ArtworkRef("https://a/{w}.jpg", 0xFF8000, 0x101010)), QColor(255, 128, 0));
    EXPECT_EQ(AmbientField::tintFor(ArtworkRef("https://a/{w}.jpg", std::nullopt, 0x101010)), std::nullopt);
    EXPECT_EQ(AmbientField::tintFor(std::nullopt), std::nullopt);

    AmbientField field;
    field.resize(200, 120);
    EXPECT_EQ(field.glowColour(), Theme::accentDeep());
    // grab paints once, so the sprites are built and the count read next is the baseline.
    field.grab();
    const int builds = field.spriteBuilds();
    field.setTint(QColor(255, 128, 0));
    EXPECT_EQ(field.glowColour(), QColor(255, 128, 0));
    field.grab();
    EXPECT_EQ(field.spriteBuilds(), builds + 1);
    field.setTint(QColor(255, 128, 0));
    field.grab();
    // Setting an equal tint again leaves the build count where it was.
    EXPECT_EQ(field.spriteBuilds(), builds + 1);
    field.setTint(std::nullopt);
    EXPECT_EQ(field.glowColour(), Theme::accentDeep());
}

TEST(AmbientField, MovesOnlyWhileRunningShownAndAllowed)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(300, 200);
    field.setRunning(true);
    // Running while not shown is not enough to move.
    EXPECT_FALSE(field.isMoving());
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.isMoving() && field.animationTime() > 0; }));

    field.hide();
    EXPECT_FALSE(field.isMoving());
    const double frozenAt = field.animationTime();
    // Three frame intervals while hidden would have advanced the time had any frame run.
    QTest::qWait(3 * AmbientField::frameMilliseconds);
    EXPECT_EQ(field.animationTime(), frozenAt);

    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.isMoving(); }));
    field.setRunning(false);
    EXPECT_FALSE(field.isMoving());

    DisplayPreferences::overrideReduceMotion(true);
    field.setRunning(true);
    EXPECT_FALSE(field.isMoving());
    const double stillAt = field.animationTime();
    // Running with reduce motion on leaves the time still across the same three intervals.
    QTest::qWait(3 * AmbientField::frameMilliseconds);
    EXPECT_EQ(field.animationTime(), stillAt);
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(AmbientField, ReduceMotionSwitchedOnWhileMovingFreezesAtTheNextFrame)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(300, 200);
    field.setRunning(true);
    field.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.isMoving(); }));
    DisplayPreferences::overrideReduceMotion(true);
    // The freeze is waited for rather than checked at once, as it comes at a later frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field.isMoving(); }));
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

} // namespace
} // namespace qf
