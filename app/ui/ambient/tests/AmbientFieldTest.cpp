/*
 * Tests AmbientField as a widget: how a tint picks the glow and when sprites are rebuilt, that
 * drawing into its window or in pieces matches drawing whole, when the animation runs or freezes,
 * how rarely the large layers are redrawn, and the slower frame rate behind another window. Tests
 * that switch DisplayPreferences' reduce-motion override set it back to nullopt at their end.
 */
#include "app/ui/ambient/AmbientField.h"
#include "app/ui/ambient/AmbientChangeMeasure.h"
#include "app/ui/ambient/AmbientScene.h"
#include "app/ui/ambient/AmbientTiles.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QRegion>
#include <QScreen>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(AmbientField, TheGlowTakesTheTintAndTheSameTintAgainRebuildsNothing)
{
    // The tint comes from the artwork's second argument: 0xFF8000 gives (255, 128, 0). With no
    // colour there, or no artwork, there is no tint.
    EXPECT_EQ(AmbientField::tintFor(ArtworkRef("https://a/{w}.jpg", 0xFF8000, 0x101010)), QColor(255, 128, 0));
    EXPECT_EQ(AmbientField::tintFor(ArtworkRef("https://a/{w}.jpg", std::nullopt, 0x101010)), std::nullopt);
    EXPECT_EQ(AmbientField::tintFor(std::nullopt), std::nullopt);

    AmbientField field;
    field.resize(200, 120);
    EXPECT_EQ(field.glowColour(), Theme::accentDeep());
    // Rendering once builds the sprites, so the count taken next is the baseline.
    field.grab();
    const int builds = field.spriteBuilds();
    field.setTint(QColor(255, 128, 0));
    EXPECT_EQ(field.glowColour(), QColor(255, 128, 0));
    field.grab();
    // A new tint costs exactly one rebuild on the next render; setting the same tint again costs
    // none.
    EXPECT_EQ(field.spriteBuilds(), builds + 1);
    field.setTint(QColor(255, 128, 0));
    field.grab();
    EXPECT_EQ(field.spriteBuilds(), builds + 1);
    field.setTint(std::nullopt);
    EXPECT_EQ(field.glowColour(), Theme::accentDeep());
}

// The field writes itself straight into its window's image: at its place in the window, the same
// picture it draws anywhere else.
TEST(AmbientField, DrawsIntoItsWindowWhatItDrawsElsewhere)
{
    // Reduce motion keeps the field still, so both grabs show the same moment.
    DisplayPreferences::overrideReduceMotion(true);
    QWidget window;
    window.resize(400, 300);
    AmbientField field(&window);
    field.setGeometry(37, 21, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    field.repaint();
    const QImage shown = window.screen()
                             ->grabWindow(window.winId())
                             .toImage()
                             .copy(field.geometry())
                             .convertToFormat(QImage::Format_RGB32);
    // Both are converted to Format_RGB32 so that only pixel values, not formats, are compared.
    EXPECT_EQ(shown, field.grab().toImage().convertToFormat(QImage::Format_RGB32));
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

// A frame repaints only pieces of the view, cutting through motes: each piece must come out as the
// whole view draws it, motes and grain over them included (a mote left out or drawn over the grain
// is off by tens of steps; the field's two ways of drawing its grain differ by a step or two).
TEST(AmbientField, RepaintingPiecesOfTheViewDrawsWhatTheWholeViewDraws)
{
    DisplayPreferences::overrideReduceMotion(false);
    QWidget window;
    window.resize(320, 240);
    AmbientField field(&window);
    field.setGeometry(window.rect());
    field.setRunning(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    // Three motes come in each second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.animationTime() > 4; }, 60000));
    // Freezes the animation before grabbing, so the whole repaint and the pieced repaint show the
    // same frame.
    DisplayPreferences::overrideReduceMotion(true);
    ASSERT_FALSE(field.isMoving());
    const auto shown = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    field.repaint();
    const QImage whole = shown();
    QRegion pieces;
    // A checkerboard of 5 × 6 pieces: rows at y 0, 12, … start at x 0, and rows at y 6, 18, …
    // start at x 5, so half the view is repainted in small pieces.
    for (int y = 0; y < field.height(); y += 6)
        for (int x = (y / 6) % 2 * 5; x < field.width(); x += 10)
            pieces += QRect(x, y, 5, 6);
    field.repaint(pieces);
    const QImage pieced = shown();
    int largest = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = whole.pixel(x, y);
            const QRgb b = pieced.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    // Two steps allow for the field's two ways of drawing its grain.
    EXPECT_LE(largest, 2);
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(AmbientField, MovesOnlyWhileRunningShownAndAllowed)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(300, 200);
    field.setRunning(true);
    // Running alone does not start the animation; the field must also be shown.
    EXPECT_FALSE(field.isMoving());
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.isMoving() && field.animationTime() > 0; }, 60000));

    field.hide();
    EXPECT_FALSE(field.isMoving());
    const double frozenAt = field.animationTime();
    QTest::qWait(3 * AmbientField::frameMilliseconds);
    // While hidden, time does not advance across three frame intervals.
    EXPECT_EQ(field.animationTime(), frozenAt);

    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.isMoving(); }, 60000));
    field.setRunning(false);
    EXPECT_FALSE(field.isMoving());

    DisplayPreferences::overrideReduceMotion(true);
    field.setRunning(true);
    // Reduce motion keeps it still even when running is asked for.
    EXPECT_FALSE(field.isMoving());
    const double stillAt = field.animationTime();
    QTest::qWait(3 * AmbientField::frameMilliseconds);
    EXPECT_EQ(field.animationTime(), stillAt);
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(AmbientField, MovingRedrawsTheLargeLayersOnlyOnVisibleSteps)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(960, 600);
    field.setRunning(true);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field, 60000));
    // Counting starts after the first frame, so the initial build is not counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.frames() >= 1; }, 60000));
    const int renders = field.fieldRenders();
    const int frames = field.frames();
    const double start = field.animationTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.frames() >= frames + 30; }, 60000));
    const double end = field.animationTime();
    // After a redraw no tile has changed by half a step, so the next needs the view to change by
    // at least that much, however the frames fell.
    double change = 0;
    // Sums the view's change in 10 ms steps over the animation time that actually passed; std::min
    // shortens the last step to end, so a span from 1.0 to 1.5 takes 50 steps.
    for (double t = start; t < end; t += 0.01)
        change +=
            AmbientChangeMeasure::visibleChange(AmbientScene::poseAt(t), AmbientScene::poseAt(std::min(t + 0.01, end)),
                                                QSizeF(field.size()), field.glowColour());
    // Each redraw needs at least half a visible step of change, and one more render is allowed for
    // a redraw right at the start. For example, a total change of 5 with a half step of 1 allows
    // at most 6.
    EXPECT_LE(field.fieldRenders() - renders, change / (AmbientTiles::visibleStep / 2) + 1);
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(AmbientField, DrawsFewerFramesWhileItsWindowIsNotTheActiveOne)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(300, 200);
    field.setRunning(true);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field, 60000));
    // While its window is active, the field draws at the full frame rate.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.frameInterval() == AmbientField::frameMilliseconds; }, 60000));

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 60000));
    // With another window active, the interval goes to the slower one, yet the field keeps moving.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return field.frameInterval() == AmbientField::inactiveFrameMilliseconds; }, 60000));
    EXPECT_TRUE(field.isMoving());
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(AmbientField, ReduceMotionSwitchedOnWhileMovingFreezesAtTheNextFrame)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(300, 200);
    field.setRunning(true);
    field.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.isMoving(); }, 60000));
    DisplayPreferences::overrideReduceMotion(true);
    // Reduce motion turned on while moving must stop the animation without setRunning being
    // called.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field.isMoving(); }, 60000));
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

} // namespace
} // namespace qf
