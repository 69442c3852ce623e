#include "app/ui/frame/ShortBands.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// Whole logical rows that make at most a band of device rows at the ratio.
int logicalRows(qreal ratio)
{
    return std::max(static_cast<int>(std::floor(ShortBands::rows / ratio)), 1);
}

void drawPart(QPainter& painter, const QPointF& at, const QPixmap& pixmap, const QRectF& source)
{
    painter.drawPixmap(at, pixmap, source);
}

void drawPart(QPainter& painter, const QPointF& at, const QImage& image, const QRectF& source)
{
    painter.drawImage(at, image, source);
}

template <typename Picture> void drawInBands(QPainter& painter, QPoint origin, const Picture& picture)
{
    const qreal ratio = picture.devicePixelRatio();
    // At a fractional ratio a band of whole logical rows is no whole number of the picture's rows.
    if (ratio != std::round(ratio)) {
        drawPart(painter, origin, picture, QRectF(picture.rect()));
        return;
    }
    const int step = logicalRows(ratio) * static_cast<int>(ratio);
    for (int top = 0; top < picture.height(); top += step) {
        const QRectF source(0, top, picture.width(), std::min(step, picture.height() - top));
        drawPart(painter, QPointF(origin) + QPointF(0, top / ratio), picture, source);
    }
}

} // namespace

void ShortBands::fill(QPainter& painter, const QRect& area, const QBrush& brush)
{
    const int band = logicalRows(painter.device() ? painter.device()->devicePixelRatioF() : 1);
    for (int top = area.top(); top <= area.bottom(); top += band)
        painter.fillRect(QRect(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top)), brush);
}

void ShortBands::draw(QPainter& painter, QPoint origin, const QPixmap& pixmap)
{
    drawInBands(painter, origin, pixmap);
}

void ShortBands::draw(QPainter& painter, QPoint origin, const QImage& image)
{
    drawInBands(painter, origin, image);
}

} // namespace qf
