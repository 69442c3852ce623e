#include "app/ui/ambient/AmbientRaster.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

namespace qf {
namespace {

constexpr int factor = 8;

QImage noise(QSize size, QImage::Format format, int alpha)
{
    std::mt19937 random(7);
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int level = static_cast<int>(random() % 256);
            image.setPixel(x, y,
                           alpha == 255
                               ? qRgb(static_cast<int>(random() % 256), level, static_cast<int>(random() % 256))
                               : qRgba(level * alpha / 255, level * alpha / 255, level * alpha / 255, alpha));
        }
    return image;
}

// The largest difference in any channel between `image` and `area` of `reference`.
int largestDifference(const QImage& image, const QImage& reference, const QRect& area)
{
    int largest = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb mine = image.pixel(x, y);
            const QRgb theirs = reference.pixel(area.left() + x, area.top() + y);
            largest = std::max({largest, std::abs(qRed(mine) - qRed(theirs)), std::abs(qGreen(mine) - qGreen(theirs)),
                                std::abs(qBlue(mine) - qBlue(theirs))});
        }
    return largest;
}

// The full-size background must look as QPainter drew it: the scaled-up field, and the grain over it,
// at the window's edges (clamped) and from an area's own offset into the grain's tiling. On noise,
// QPainter's coarser bilinear weights differ by up to 4 steps; sampling a pixel off would differ by
// dozens.
TEST(AmbientRaster, ScalingUpAndTheGrainMatchWhatQPainterDraws)
{
    const QImage small = noise(QSize(37, 23), QImage::Format_RGB32, 255);
    const QImage tile = noise(QSize(16, 16), QImage::Format_ARGB32_Premultiplied, 13);
    const QSize full = small.size() * factor;
    QImage reference(full, QImage::Format_RGB32);
    QPainter painter(&reference);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), QSizeF(full)), small);
    const QImage scaled = reference.copy();
    painter.fillRect(reference.rect(), QBrush(tile));
    painter.end();

    QImage across(full.width(), small.height(), QImage::Format_RGB32);
    AmbientRaster::scaleAcross(small, factor, across);
    QImage faded(across.size(), QImage::Format_RGB32);
    AmbientRaster::fade(across, 255 - 13, faded);
    for (const QRect& area : {QRect(QPoint(), full), QRect(45, 33, 120, 70), QRect(full.width() - 9, 0, 9, 5)}) {
        SCOPED_TRACE(testing::Message() << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
        QImage out(area.size(), QImage::Format_RGB32);
        AmbientRaster::scaleDown(across, factor, area, out);
        EXPECT_LE(largestDifference(out, scaled, area), 4);
        AmbientRaster::scaleDownUnder(faded, tile, factor, area, out);
        EXPECT_LE(largestDifference(out, reference, area), 4);
    }
}

// An area that runs past the view's right edge, or starts left of it, is drawn only where the view
// is: the columns beyond are left as they were, and nothing is read past the image's rows.
TEST(AmbientRaster, AreasPastTheViewsEdgeDrawOnlyWhereTheViewIs)
{
    const QImage small = noise(QSize(5, 4), QImage::Format_RGB32, 255);
    const QImage tile = noise(QSize(16, 16), QImage::Format_ARGB32_Premultiplied, 13);
    const QSize full = small.size() * factor;
    QImage across(full.width(), small.height(), QImage::Format_RGB32);
    AmbientRaster::scaleAcross(small, factor, across);
    QImage faded(across.size(), QImage::Format_RGB32);
    AmbientRaster::fade(across, 255 - 13, faded);
    const QRgb untouched = qRgb(1, 2, 3);
    struct Case {
        QRect area;
        int shownColumns;
    };
    const Case cases[] = {
        {QRect(full.width() - 6, 3, 10, 4), 6},
        {QRect(full.width(), 0, 4, 2), 0},
        {QRect(-2, 0, 4, 2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.x() << "," << c.area.y() << " " << c.area.width());
        for (const bool grain : {false, true}) {
            QImage out(c.area.size(), QImage::Format_RGB32);
            out.fill(untouched);
            QImage whole(c.area.size(), QImage::Format_RGB32);
            const QRect shown(c.area.topLeft(), QSize(c.shownColumns, c.area.height()));
            if (grain) {
                AmbientRaster::scaleDownUnder(faded, tile, factor, c.area, out);
                AmbientRaster::scaleDownUnder(faded, tile, factor, shown, whole);
            } else {
                AmbientRaster::scaleDown(across, factor, c.area, out);
                AmbientRaster::scaleDown(across, factor, shown, whole);
            }
            for (int y = 0; y < c.area.height(); ++y)
                for (int x = 0; x < c.area.width(); ++x)
                    EXPECT_EQ(out.pixel(x, y), x < c.shownColumns ? whole.pixel(x, y) : untouched)
                        << x << "," << y << (grain ? " with grain" : "");
        }
    }
}

// The grain laid over motes already drawn comes out as QPainter's fill with it, from the area's own
// offset into the grain's tiling.
TEST(AmbientRaster, TheGrainOverAPictureMatchesQPaintersFill)
{
    const QImage tile = noise(QSize(16, 16), QImage::Format_ARGB32_Premultiplied, 13);
    const QImage picture = noise(QSize(60, 40), QImage::Format_RGB32, 255);
    QImage reference = picture.copy();
    QPainter painter(&reference);
    painter.fillRect(reference.rect(), QBrush(tile));
    painter.end();
    for (const QRect& area : {QRect(0, 0, 60, 40), QRect(7, 21, 37, 5), QRect(59, 39, 1, 1)}) {
        SCOPED_TRACE(testing::Message() << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
        QImage out = picture.copy(area);
        AmbientRaster::tileOver(tile, 255 - 13, area, out);
        EXPECT_EQ(largestDifference(out, reference, area), 0);
    }
}

// A mote comes out as QPainter draws it, smoothly scaled to a box at fractions of a pixel, faded
// by its opacity, also where the box runs off the area drawn.
TEST(AmbientRaster, AScaledPictureMatchesWhatQPainterDraws)
{
    QImage dot(8, 8, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        QRadialGradient gradient(QPointF(4, 4), 4);
        gradient.setColorAt(0, QColor(237, 234, 228));
        gradient.setColorAt(1, QColor(237, 234, 228, 0));
        painter.fillRect(dot.rect(), gradient);
    }
    const QImage field = noise(QSize(40, 30), QImage::Format_RGB32, 255);
    struct Case {
        QRectF box;
        qreal opacity;
        QRect area;
    };
    const Case cases[] = {
        {QRectF(10.3, 7.6, 7.2, 7.2), 0.6, QRect(0, 0, 40, 30)},
        {QRectF(20.5, 12.5, 1.6, 1.6), 0.35, QRect(0, 0, 40, 30)},
        {QRectF(4.8, 3.1, 4.0, 4.0), 0.05, QRect(0, 0, 40, 30)},
        {QRectF(30.2, 20.9, 5.5, 5.5), 0.6, QRect(28, 18, 5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.x() << "," << c.box.y() << " " << c.box.width() << " @" << c.opacity);
        QImage reference = field.copy();
        QPainter painter(&reference);
        painter.setClipRect(c.area);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(c.opacity);
        painter.drawImage(c.box, dot);
        painter.end();
        QImage out = field.copy(c.area);
        AmbientRaster::drawScaled(dot, c.box, c.opacity, c.area, out);
        EXPECT_LE(largestDifference(out, reference, c.area), 2);
    }
}

} // namespace
} // namespace qf
