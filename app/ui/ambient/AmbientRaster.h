#pragma once

#include <QImage>
#include <QRect>

namespace qf {

// The ambient background's pixel work at full size, done by hand because it runs over every pixel
// of a large window, where QPainter's general paths cost several times more for the same picture.
// The loops work byte by byte so the compiler can turn them into vector instructions.
//
// Scaling up `factor` times is bilinear between pixel centres and clamped at the edges, as QPainter
// draws with smooth transformation, in two passes: across once for the whole image, then down for
// each area drawn.
struct AmbientRaster {
    // Writes each row of `small` (Format_RGB32) scaled across to the width of `across`
    // (Format_RGB32, as many rows as `small`).
    static void scaleAcross(const QImage& small, int factor, QImage& across);
    // Writes `image` (Format_RGB32) into `out` (of its size and format) with every channel
    // multiplied by `keep` / 255, as QPainter rounds it: what shows of it under a layer of alpha
    // 255 - keep.
    static void fade(const QImage& image, int keep, QImage& out);
    // Writes `area` of the image scaled up from `across` (what scaleAcross made) into `out`
    // (Format_RGB32, at least the area's size) from its top left.
    static void scaleDown(const QImage& across, int factor, const QRect& area, QImage& out);
    // The same from `faded` (scaleAcross's image after fade) with `tile` (Format_ARGB32_Premultiplied,
    // of alpha 255 - keep throughout) tiled over it, source over, in the same pass; the tiling
    // starts at the view's top left.
    static void scaleDownUnder(const QImage& faded, const QImage& tile, int factor, const QRect& area, QImage& out);
    // Lays `tile` (Format_ARGB32_Premultiplied, of alpha 255 - keep throughout) source over what
    // `out` (Format_RGB32, the size of `area`, which it shows) holds, as QPainter fills with it;
    // the tiling starts at the view's top left.
    static void tileOver(const QImage& tile, int keep, const QRect& area, QImage& out);
    // Draws `image` (Format_ARGB32_Premultiplied) scaled into `box` at `opacity`, source over, into
    // `out` (Format_RGB32), which shows `area` of the view, as QPainter draws it with smooth
    // scaling: over the pixels whose centres the box's rounded edges hold, bilinear between pixel
    // centres and clamped at the image's edges.
    static void drawScaled(const QImage& image, const QRectF& box, qreal opacity, const QRect& area, QImage& out);
};

} // namespace qf
