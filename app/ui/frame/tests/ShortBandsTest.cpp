/*
 * Checks that ShortBands' fill and draw leave exactly the pixels that a plain QPainter fillRect,
 * drawPixmap and drawImage leave, at device pixel ratios 1, 2 and 1.5. For each ratio, two
 * identical black canvases are painted the same way, one directly and one through ShortBands. The
 * two results are then compared pixel for pixel.
 */
#include "app/ui/frame/ShortBands.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A picture with a different colour in every row, so a band copied to the wrong place shows.
QImage striped(QSize size, qreal ratio)
{
    // The third channel steps by 40 every 256 rows, so rows 0 and 256 still differ even though the
    // first channel wraps to 0.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(y % 256, (y * 7 + x) % 256, y / 256 * 40));
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage canvas(qreal ratio)
{
    // The canvas is 200x400 in logical pixels, and its physical size scales with the ratio, for
    // example 300x600 pixels at 1.5.
    QImage image(QSize(200, 400) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    return image;
}

TEST(ShortBands, PaintsWhatOneFillOrCopyPaintsAtEveryRatio)
{
    for (const qreal ratio : {1.0, 2.0, 1.5}) {
        const QImage image = striped(QSize(150, 191) * ratio, ratio);
        const QPixmap pixmap = QPixmap::fromImage(image);
        // The fill covers 333 of the canvas's 400 logical rows.
        const QRect area(3, 5, 120, 333);
        const QColor colour(40, 90, 200);
        const QPoint origin(7, 111);

        QImage once = canvas(ratio);
        {
            QPainter painter(&once);
            painter.fillRect(area, colour);
            painter.drawPixmap(origin, pixmap);
            painter.drawImage(origin + QPoint(20, 30), image);
        }
        QImage inBands = canvas(ratio);
        {
            QPainter painter(&inBands);
            ShortBands::fill(painter, area, colour);
            ShortBands::draw(painter, origin, pixmap);
            ShortBands::draw(painter, origin + QPoint(20, 30), image);
        }
        EXPECT_EQ(inBands, once) << ratio;
    }
}

} // namespace
} // namespace qf
