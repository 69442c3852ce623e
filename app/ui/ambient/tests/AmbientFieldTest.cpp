#include "app/ui/ambient/AmbientField.h"
#include "app/ui/ambient/AmbientRaster.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/Theme.h"

#include <QPainter>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(AmbientField, TheGrainTileIsTheSameNoiseEveryRun)
{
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
    const AmbientField::Layout layout = AmbientField::layout(QSizeF(800, 500));
    // 880 square reaching 200 past the left and top edges.
    EXPECT_EQ(layout.light, QRectF(-200, -200, 880, 880));
    EXPECT_EQ(layout.glow, QRectF(40, -110, 720, 720));
    EXPECT_EQ(layout.ray, QSizeF(280, 1600));
    EXPECT_EQ(layout.rayCentre, QPointF(240, 150));
}

TEST(AmbientField, TheGlowTakesTheTintAndTheSameTintAgainRebuildsNothing)
{
    EXPECT_EQ(AmbientField::tintFor(ArtworkRef("https://a/{w}.jpg", 0xFF8000, 0x101010)), QColor(255, 128, 0));
    EXPECT_EQ(AmbientField::tintFor(ArtworkRef("https://a/{w}.jpg", std::nullopt, 0x101010)), std::nullopt);
    EXPECT_EQ(AmbientField::tintFor(std::nullopt), std::nullopt);

    AmbientField field;
    field.resize(200, 120);
    EXPECT_EQ(field.glowColour(), Theme::accentDeep());
    field.grab();
    const int builds = field.spriteBuilds();
    field.setTint(QColor(255, 128, 0));
    EXPECT_EQ(field.glowColour(), QColor(255, 128, 0));
    field.grab();
    EXPECT_EQ(field.spriteBuilds(), builds + 1);
    field.setTint(QColor(255, 128, 0));
    field.grab();
    EXPECT_EQ(field.spriteBuilds(), builds + 1);
    field.setTint(std::nullopt);
    EXPECT_EQ(field.glowColour(), Theme::accentDeep());
}

TEST(AmbientField, AMoteIsDrawnAgainOnlyOnceItHasMovedAWholeDevicePixel)
{
    struct Case {
        QPointF drawn;
        QPointF now;
        qreal ratio;
        bool moved;
    };
    const Case cases[] = {
        {{10, 10}, {10.99, 10}, 1, false},  {{10, 10}, {11, 10}, 1, true},   {{10, 10}, {10, 9}, 1, true},
        {{10, 10}, {10.8, 10.8}, 1, false}, {{10, 10}, {10.6, 10}, 2, true}, {{10, 10}, {10.4, 10.4}, 2, false},
        {{10.5, 3}, {9.4, 3}, 1, true},     {{10, 10}, {10, 10}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmbientField::movedAPixel(c.drawn, c.now, c.ratio), c.moved)
            << c.drawn.x() << "," << c.drawn.y() << " -> " << c.now.x() << "," << c.now.y() << " @" << c.ratio;
}

// The field writes itself straight into its window's image: at its place in the window, the same
// picture it draws anywhere else.
TEST(AmbientField, DrawsIntoItsWindowWhatItDrawsElsewhere)
{
    DisplayPreferences::overrideReduceMotion(true);
    QWidget window;
    window.resize(400, 300);
    AmbientField field(&window);
    field.setGeometry(37, 21, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field.repaint();
    const QImage shown = window.screen()
                             ->grabWindow(window.winId())
                             .toImage()
                             .copy(field.geometry())
                             .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, field.grab().toImage().convertToFormat(QImage::Format_RGB32));
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

// The tiles cover every pixel of the view once, whether or not its sides are whole tiles: a pixel
// no tile holds would never be redrawn as the layers move, and a tile past the view's edges would
// repaint what is not there.
TEST(AmbientField, TheTilesCoverTheViewOnce)
{
    constexpr int side = AmbientField::tileSide;
    for (const QSize size : {QSize(1, 1), QSize(side, side), QSize(side + 1, side - 1), QSize(820, 520),
                             QSize(3 * side, 7 * side + 5), QSize(1920, 1200)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QSize grid = AmbientField::tileGrid(size);
        QRegion covered;
        qint64 area = 0;
        for (int index = 0; index < grid.width() * grid.height(); ++index) {
            const QRect tile = AmbientField::tileRect(index, grid, size);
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
TEST(AmbientField, TilesAreDrawnAgainOnceOneHasChangedByAVisibleStep)
{
    constexpr double step = AmbientField::visibleStep;
    const std::pair<std::vector<double>, std::vector<bool>> cases[] = {
        {{step - 0.01, step / 2, 0}, {false, false, false}},
        {{0, step, step / 2, step / 2 - 0.01}, {false, true, true, false}},
        {{step / 2, 3 * step, step}, {true, true, true}},
    };
    for (const auto& [changes, stale] : cases) {
        SCOPED_TRACE(testing::PrintToString(changes));
        EXPECT_EQ(AmbientField::staleTiles(changes), stale);
    }
}

// A frame repaints a mote's area where it was and where it is: every pixel the mote changes there,
// drawn by hand into the window or by QPainter, lies in it, at any fraction of a pixel.
TEST(AmbientField, AMotesAreaHoldsEveryPixelItDraws)
{
    QImage dot(8, 8, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::white);
    const QRect canvas(0, 0, 40, 40);
    for (const qreal side : {0.8, 1.5, 4.0, 7.2}) {
        for (const QPointF centre :
             {QPointF(20, 20), QPointF(20.5, 19.5), QPointF(20.49, 20.51), QPointF(19.1, 20.9), QPointF(20.7, 20.3)}) {
            SCOPED_TRACE(testing::Message() << centre.x() << "," << centre.y() << " side " << side);
            const QRect area = AmbientField::moteArea(centre, side);
            QRectF box(0, 0, side, side);
            box.moveCenter(centre);
            QImage byHand(canvas.size(), QImage::Format_RGB32);
            byHand.fill(Qt::black);
            AmbientRaster::drawScaled(dot, box, 1, canvas, byHand);
            QImage painted(canvas.size(), QImage::Format_RGB32);
            painted.fill(Qt::black);
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(box, dot);
            painter.end();
            for (const QImage* image : {&byHand, &painted}) {
                for (int y = 0; y < canvas.height(); ++y) {
                    for (int x = 0; x < canvas.width(); ++x) {
                        if (image->pixel(x, y) != qRgb(0, 0, 0)) {
                            EXPECT_TRUE(area.contains(x, y)) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Three motes come in each second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.animationTime() > 4; }, 30000));
    DisplayPreferences::overrideReduceMotion(true);
    ASSERT_FALSE(field.isMoving());
    const auto shown = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    field.repaint();
    const QImage whole = shown();
    QRegion pieces;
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
    EXPECT_LE(largest, 2);
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(AmbientField, MovesOnlyWhileRunningShownAndAllowed)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(300, 200);
    field.setRunning(true);
    EXPECT_FALSE(field.isMoving());
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.isMoving() && field.animationTime() > 0; }));

    field.hide();
    EXPECT_FALSE(field.isMoving());
    const double frozenAt = field.animationTime();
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
    QTest::qWait(3 * AmbientField::frameMilliseconds);
    EXPECT_EQ(field.animationTime(), stillAt);
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

TEST(AmbientField, ASingleFrameMovesTheLargeLayersByLessThanAVisibleStep)
{
    const QSizeF size(1920, 1200);
    const QColor bright(255, 200, 40);
    double largestFrame = 0;
    for (double t = 0; t < 60; t += AmbientField::frameMilliseconds / 1000.0) {
        const double next = t + AmbientField::frameMilliseconds / 1000.0;
        largestFrame = std::max(largestFrame, AmbientField::visibleChange(AmbientField::poseAt(t),
                                                                          AmbientField::poseAt(next), size, bright));
    }
    EXPECT_LT(largestFrame, AmbientField::visibleStep);
    EXPECT_GT(AmbientField::visibleChange(AmbientField::poseAt(0), AmbientField::poseAt(2), size, bright),
              AmbientField::visibleStep);
    EXPECT_EQ(AmbientField::visibleChange(AmbientField::poseAt(3), AmbientField::poseAt(3), size, bright), 0);
}

TEST(AmbientField, ATileChangesAtMostAsMuchAsTheWholeViewAndTheBreathingGlowLeavesTheCornersAlone)
{
    const QSizeF size(1920, 1200);
    const QColor glow(255, 200, 40);
    const QRectF corner(0, 0, AmbientField::tileSide, AmbientField::tileSide);
    const QRectF middle(880, 520, AmbientField::tileSide, AmbientField::tileSide);
    const AmbientField::Pose rest{QPointF(), 0.3, 0};
    const AmbientField::Pose breathed{QPointF(), 0.4, 0};
    EXPECT_EQ(AmbientField::visibleChange(rest, breathed, size, glow, corner), 0);
    EXPECT_GT(AmbientField::visibleChange(rest, breathed, size, glow, middle), 0);

    const std::pair<AmbientField::Pose, AmbientField::Pose> moves[] = {
        {rest, breathed},
        {rest, {QPointF(30, 20), 0.3, 0}},
        {rest, {QPointF(), 0.3, 0.05}},
        {AmbientField::poseAt(3), AmbientField::poseAt(9)},
    };
    for (const auto& [from, to] : moves) {
        const double whole = AmbientField::visibleChange(from, to, size, glow);
        EXPECT_GT(whole, 0);
        double largest = 0;
        for (int y = 0; y < size.height(); y += AmbientField::tileSide) {
            for (int x = 0; x < size.width(); x += AmbientField::tileSide) {
                const QRectF tile =
                    QRectF(x, y, AmbientField::tileSide, AmbientField::tileSide) & QRectF(QPointF(), size);
                const double change = AmbientField::visibleChange(from, to, size, glow, tile);
                EXPECT_LE(change, whole + 1e-9);
                largest = std::max(largest, change);
            }
        }
        // Somewhere the whole view's change is reached, or the tiles would be drawn late.
        EXPECT_NEAR(largest, whole, whole * 0.1);
    }
}

TEST(AmbientField, MovingRedrawsTheLargeLayersOnlyOnVisibleSteps)
{
    DisplayPreferences::overrideReduceMotion(false);
    AmbientField field;
    field.resize(960, 600);
    field.setRunning(true);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.frames() >= 1; }));
    const int renders = field.fieldRenders();
    const int frames = field.frames();
    const double start = field.animationTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.frames() >= frames + 30; }, 20000));
    const double end = field.animationTime();
    // After a redraw no tile has changed by half a step, so the next needs the view to change by
    // at least that much, however the frames fell.
    double change = 0;
    for (double t = start; t < end; t += 0.01)
        change += AmbientField::visibleChange(AmbientField::poseAt(t), AmbientField::poseAt(std::min(t + 0.01, end)),
                                              QSizeF(field.size()), field.glowColour());
    EXPECT_LE(field.fieldRenders() - renders, change / (AmbientField::visibleStep / 2) + 1);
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.frameInterval() == AmbientField::frameMilliseconds; }));

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.frameInterval() == AmbientField::inactiveFrameMilliseconds; }));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.isMoving(); }));
    DisplayPreferences::overrideReduceMotion(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field.isMoving(); }));
    DisplayPreferences::overrideReduceMotion(std::nullopt);
}

} // namespace
} // namespace qf
