#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace qf {

// The ambient background's images: the soft sprites its layers and motes are drawn with, and the
// fixed film grain laid over all.
struct AmbientImages {
    // A disc `side` pixels wide fading from `colour` at `alpha` in the middle to nothing at its rim.
    static QImage radialSprite(int side, const QColor& colour, qreal alpha);
    // The ray: a faint white stripe `size` large, strongest down its middle.
    static QImage raySprite(QSizeF size);
    // A white dot coloured like the text, 8 × 8, drawn scaled for every mote.
    static const QImage& moteImage();
    // 128 × 128 grey noise from a fixed generator, the same in every run.
    static const QImage& grainTile();
    // The grain tile as a layer drawn over the field at the grain's opacity.
    static const QImage& grainOverlay();
    // How much of the field shows through the grain laid over it, in 255ths.
    static int grainKeep();
};

} // namespace qf
