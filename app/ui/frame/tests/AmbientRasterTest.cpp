#include "app/ui/frame/AmbientRaster.h"

#include <QPainter>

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

} // namespace
} // namespace qf
