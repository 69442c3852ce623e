/*
 * Builds the ambient background's images with gradients painted into premultiplied ARGB images.
 * The two sprites are made fresh on every call at the size asked. The mote, the grain tile and the
 * grain overlay are each built once, on first use, in a function-local static and handed out by
 * reference. The overlay is derived from the tile, and grainKeep reads the overlay's alpha back so
 * that code fading the field by hand matches the overlay exactly.
 */
#include "app/ui/ambient/AmbientImages.h"

#include "app/ui/frame/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cstdint>

namespace qf {

namespace {

constexpr double grainOpacity = 0.05;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

QImage AmbientImages::radialSprite(int side, const QColor& colour, qreal alpha)
{
    // A side of zero or less still gives a 1 × 1 image rather than a null one.
    QImage sprite(std::max(side, 1), std::max(side, 1), QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    const QPointF centre(sprite.width() / 2.0, sprite.height() / 2.0);
    // The radius is half the width, so the fade reaches nothing at the middle of each edge; the
    // corners lie beyond it and take the transparent end stop.
    QRadialGradient gradient(centre, sprite.width() / 2.0);
    gradient.setColorAt(0, withAlpha(colour, alpha));
    gradient.setColorAt(1, withAlpha(colour, 0));
    painter.fillRect(sprite.rect(), gradient);
    return sprite;
}

QImage AmbientImages::raySprite(QSizeF size)
{
    QImage sprite(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())),
                  QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    // The gradient runs across only, so every row is the same and the middle column is the
    // brightest, at alpha 0.05.
    QLinearGradient stripe(0, 0, sprite.width(), 0);
    stripe.setColorAt(0, withAlpha(Qt::white, 0));
    stripe.setColorAt(0.5, withAlpha(Qt::white, 0.05));
    stripe.setColorAt(1, withAlpha(Qt::white, 0));
    painter.fillRect(sprite.rect(), stripe);
    return sprite;
}

const QImage& AmbientImages::moteImage()
{
    static const QImage image = [] {
        QImage mote(8, 8, QImage::Format_ARGB32_Premultiplied);
        mote.fill(Qt::transparent);
        QPainter painter(&mote);
        QRadialGradient gradient(QPointF(4, 4), 4);
        // A white dot coloured like the text.
        gradient.setColorAt(0, Theme::text());
        gradient.setColorAt(1, withAlpha(Theme::text(), 0));
        painter.fillRect(mote.rect(), gradient);
        return mote;
    }();
    return image;
}

const QImage& AmbientImages::grainTile()
{
    static const QImage tile = [] {
        QImage image(128, 128, QImage::Format_Grayscale8);
        // A fixed start value and a linear congruential step make the noise identical in every
        // run; only the top byte of each state is kept.
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                state = state * 0x5851F42D4C957F2Dull + 1;
                row[x] = static_cast<uchar>(state >> 56);
            }
        }
        return image;
    }();
    return tile;
}

const QImage& AmbientImages::grainOverlay()
{
    static const QImage overlay = [] {
        const QImage& tile = grainTile();
        QImage layer(tile.size(), QImage::Format_ARGB32_Premultiplied);
        // round(0.05 × 255) = round(12.75) = 13, the one alpha every overlay pixel gets.
        const int alpha = qRound(grainOpacity * 255);
        for (int y = 0; y < tile.height(); ++y) {
            const uchar* grey = tile.constScanLine(y);
            auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
            for (int x = 0; x < tile.width(); ++x) {
                // The grey is scaled by the alpha so the pixel stays premultiplied, with no
                // channel above its alpha: grey 255 gives 13, grey 128 gives (1664 + 127) / 255 =
                // 7.
                const int level = (grey[x] * alpha + 127) / 255;
                row[x] = qRgba(level, level, level, alpha);
            }
        }
        return layer;
    }();
    return overlay;
}

int AmbientImages::grainKeep()
{
    // Every overlay pixel has the same alpha, so the first pixel stands for all of them: 255 − 13
    // = 242.
    return 255 - qAlpha(grainOverlay().pixel(0, 0));
}

} // namespace qf
