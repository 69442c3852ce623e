#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace qf {

// Draws every symbol image of the app ("play.fill", "heart", "waveform", "moon.stars", ...) from
// painter paths, so the symbols look alike at every size. An unknown name draws nothing.
struct IconPainter {
    static bool knows(const QString& symbol);
    // Fills (or strokes, for outline symbols) the symbol centred in `box`, keeping it square.
    static void paint(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& colour);
    // The symbol alone on a transparent square image of `side` logical pixels.
    static QImage image(const QString& symbol, int side, const QColor& colour, qreal devicePixelRatio = 1);
};

} // namespace qf
