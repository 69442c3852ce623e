/*
 * Maps symbol names to functions that build a painter path in a unit square, each marked filled or
 * stroked with a width relative to that square. paint looks the name up in a static table, scales
 * the path to the largest square centred in the box, and fills or strokes it antialiased between
 * save and restore so the caller's painter is left as it was. image renders the same into a
 * transparent square image sized for a device pixel ratio. An unknown name or an empty box draws
 * nothing.
 */
#include "app/ui/frame/IconPainter.h"

#include <QPainter>

#include <cmath>
#include <functional>
#include <unordered_map>

namespace qf {

namespace {

// Each symbol is drawn in a unit square; `filled` paths are filled, the others stroked at a width
// relative to the square.
struct Symbol {
    // Called on every paint, so the path is built anew each time rather than kept.
    std::function<QPainterPath()> path;
    bool filled = true;
    // Only read when filled is false; a fraction of the square's side, so 0.08 in a 25 px square
    // is a 2 px pen.
    qreal strokeWidth = 0.08;
};

// The apex sits on the pointing side, midway between top and bottom: (0.2, 0.88, 0.1, 0.9, true)
// gives (0.2, 0.1), (0.88, 0.5), (0.2, 0.9).
QPainterPath triangle(qreal left, qreal right, qreal top, qreal bottom, bool pointingRight)
{
    QPainterPath path;
    const qreal middle = (top + bottom) / 2;
    if (pointingRight) {
        path.moveTo(left, top);
        path.lineTo(right, middle);
        path.lineTo(left, bottom);
    } else {
        path.moveTo(right, top);
        path.lineTo(left, middle);
        path.lineTo(right, bottom);
    }
    path.closeSubpath();
    return path;
}

QPainterPath heart()
{
    QPainterPath path;
    path.moveTo(0.5, 0.9);
    path.cubicTo(0.2, 0.68, 0.04, 0.5, 0.06, 0.32);
    path.cubicTo(0.08, 0.12, 0.38, 0.04, 0.5, 0.26);
    path.cubicTo(0.62, 0.04, 0.92, 0.12, 0.94, 0.32);
    path.cubicTo(0.96, 0.5, 0.8, 0.68, 0.5, 0.9);
    path.closeSubpath();
    return path;
}

// An open chevron ending at tip with arms 0.11 above and below; a positive dx puts the arms left
// of the tip so it points right, a negative dx makes it point left.
QPainterPath arrowHead(QPointF tip, qreal dx)
{
    QPainterPath path;
    path.moveTo(tip.x() - dx, tip.y() - 0.11);
    path.lineTo(tip);
    path.lineTo(tip.x() - dx, tip.y() + 0.11);
    return path;
}

QPainterPath shuffle()
{
    QPainterPath path;
    // Two curves cross between heights 0.28 and 0.72 and end just short of x 0.9, where the
    // arrowheads sit.
    path.moveTo(0.08, 0.28);
    path.cubicTo(0.45, 0.28, 0.5, 0.72, 0.88, 0.72);
    path.moveTo(0.08, 0.72);
    path.cubicTo(0.45, 0.72, 0.5, 0.28, 0.88, 0.28);
    path.addPath(arrowHead({0.9, 0.28}, 0.12));
    path.addPath(arrowHead({0.9, 0.72}, 0.12));
    return path;
}

QPainterPath repeat(bool one)
{
    QPainterPath path;
    // The upper run ends in a right-pointing head at (0.86, 0.3), the lower in a left-pointing
    // head at (0.14, 0.7); `one` adds a small flag-and-stem stroke in the middle.
    path.moveTo(0.16, 0.56);
    path.lineTo(0.16, 0.3);
    path.lineTo(0.86, 0.3);
    path.addPath(arrowHead({0.86, 0.3}, 0.1));
    path.moveTo(0.84, 0.44);
    path.lineTo(0.84, 0.7);
    path.lineTo(0.14, 0.7);
    path.addPath(arrowHead({0.14, 0.7}, -0.1));
    if (one) {
        path.moveTo(0.44, 0.45);
        path.lineTo(0.52, 0.4);
        path.lineTo(0.52, 0.6);
    }
    return path;
}

QPainterPath waveform()
{
    QPainterPath path;
    const qreal heights[] = {0.2, 0.5, 0.8, 0.45, 0.65, 0.3, 0.15};
    // Seven bars 0.13 apart, each centred on y 0.5: the third, at x 0.36 with height 0.8, runs
    // from 0.1 to 0.9.
    for (int i = 0; i < 7; ++i) {
        const qreal x = 0.1 + i * 0.13;
        path.moveTo(x, 0.5 - heights[i] / 2);
        path.lineTo(x, 0.5 + heights[i] / 2);
    }
    return path;
}

QPainterPath moon()
{
    QPainterPath disc;
    disc.addEllipse(QPointF(0.42, 0.56), 0.34, 0.34);
    QPainterPath bite;
    bite.addEllipse(QPointF(0.6, 0.42), 0.28, 0.28);
    // The subtraction leaves one closed crescent outline, which both the filled and the outline
    // moon can use.
    return disc.subtracted(bite);
}

QPainterPath star(QPointF centre, qreal radius)
{
    QPainterPath path;
    // Each quad bends toward the centre, giving a four-pointed star with concave sides.
    path.moveTo(centre.x(), centre.y() - radius);
    path.quadTo(centre, QPointF(centre.x() + radius, centre.y()));
    path.quadTo(centre, QPointF(centre.x(), centre.y() + radius));
    path.quadTo(centre, QPointF(centre.x() - radius, centre.y()));
    path.quadTo(centre, QPointF(centre.x(), centre.y() - radius));
    path.closeSubpath();
    return path;
}

QPainterPath moonStars()
{
    QPainterPath path = moon();
    path.addPath(star({0.76, 0.2}, 0.12));
    path.addPath(star({0.9, 0.46}, 0.07));
    return path;
}

QPainterPath speaker()
{
    QPainterPath path;
    path.moveTo(0.1, 0.38);
    path.lineTo(0.26, 0.38);
    path.lineTo(0.46, 0.18);
    path.lineTo(0.46, 0.82);
    path.lineTo(0.26, 0.62);
    path.lineTo(0.1, 0.62);
    path.closeSubpath();
    return path;
}

QPainterPath speakerWaves()
{
    QPainterPath path;
    // arcMoveTo starts at the arc's first angle so arcTo draws no line from a previous point; Qt
    // angles run counter-clockwise from three o'clock, so -50 to 50 is the right-hand side.
    path.arcMoveTo(QRectF(0.38, 0.3, 0.28, 0.4), -50);
    path.arcTo(QRectF(0.38, 0.3, 0.28, 0.4), -50, 100);
    path.arcMoveTo(QRectF(0.34, 0.14, 0.5, 0.72), -55);
    path.arcTo(QRectF(0.34, 0.14, 0.5, 0.72), -55, 110);
    return path;
}

QPainterPath sliders()
{
    QPainterPath path;
    const qreal knobs[] = {0.35, 0.65, 0.45};
    for (int i = 0; i < 3; ++i) {
        // Tracks at y 0.22, 0.5 and 0.78; each knob sits that fraction along the track from 0.08
        // to 0.92, so 0.35 puts it at x 0.374.
        const qreal y = 0.22 + i * 0.28;
        path.moveTo(0.08, y);
        path.lineTo(0.92, y);
        path.addEllipse(QPointF(0.08 + knobs[i] * 0.84, y), 0.07, 0.07);
    }
    return path;
}

QPainterPath musicNote()
{
    QPainterPath path;
    path.addEllipse(QPointF(0.3, 0.74), 0.14, 0.11);
    path.addEllipse(QPointF(0.74, 0.64), 0.14, 0.11);
    path.addRect(QRectF(0.38, 0.18, 0.06, 0.56));
    path.addRect(QRectF(0.82, 0.1, 0.06, 0.54));
    QPainterPath beam;
    beam.moveTo(0.38, 0.18);
    beam.lineTo(0.88, 0.08);
    beam.lineTo(0.88, 0.2);
    beam.lineTo(0.38, 0.3);
    beam.closeSubpath();
    // Uniting merges the overlapping heads, stems and beam into one outline, so the overlaps do
    // not cancel out under the path's default odd-even fill.
    return path.united(beam);
}

QPainterPath cross()
{
    QPainterPath path;
    path.moveTo(0.2, 0.2);
    path.lineTo(0.8, 0.8);
    path.moveTo(0.8, 0.2);
    path.lineTo(0.2, 0.8);
    return path;
}

QPainterPath eject()
{
    QPainterPath path;
    path.moveTo(0.5, 0.15);
    path.lineTo(0.88, 0.58);
    path.lineTo(0.12, 0.58);
    path.closeSubpath();
    path.addRect(QRectF(0.12, 0.68, 0.76, 0.12));
    return path;
}

QPainterPath ellipsis()
{
    QPainterPath path;
    for (const qreal x : {0.2, 0.5, 0.8}) {
        path.addEllipse(QPointF(x, 0.5), 0.085, 0.085);
    }
    return path;
}

QPainterPath doubleChevron()
{
    QPainterPath path;
    for (const qreal x : {0.22, 0.52}) {
        path.moveTo(x, 0.22);
        path.lineTo(x + 0.26, 0.5);
        path.lineTo(x, 0.78);
    }
    return path;
}

const std::unordered_map<QString, Symbol>& symbols()
{
    // A function-local static, built on the first call and shared afterwards; entries giving only
    // a path are filled.
    static const std::unordered_map<QString, Symbol> table = {
        {QStringLiteral("play.fill"), {[] { return triangle(0.2, 0.88, 0.1, 0.9, true); }}},
        {QStringLiteral("pause.fill"), {[] {
             QPainterPath path;
             path.addRoundedRect(QRectF(0.2, 0.12, 0.2, 0.76), 0.04, 0.04);
             path.addRoundedRect(QRectF(0.6, 0.12, 0.2, 0.76), 0.04, 0.04);
             return path;
         }}},
        {QStringLiteral("forward.fill"), {[] {
             QPainterPath path = triangle(0.04, 0.5, 0.2, 0.8, true);
             path.addPath(triangle(0.5, 0.96, 0.2, 0.8, true));
             return path;
         }}},
        {QStringLiteral("backward.fill"), {[] {
             QPainterPath path = triangle(0.04, 0.5, 0.2, 0.8, false);
             path.addPath(triangle(0.5, 0.96, 0.2, 0.8, false));
             return path;
         }}},
        {QStringLiteral("heart.fill"), {heart}},
        {QStringLiteral("heart"), {heart, false, 0.08}},
        {QStringLiteral("shuffle"), {shuffle, false, 0.08}},
        {QStringLiteral("repeat"), {[] { return repeat(false); }, false, 0.08}},
        {QStringLiteral("repeat.1"), {[] { return repeat(true); }, false, 0.08}},
        {QStringLiteral("waveform"), {waveform, false, 0.08}},
        {QStringLiteral("moon.stars"), {moonStars, false, 0.07}},
        {QStringLiteral("moon.stars.fill"), {moonStars}},
        {QStringLiteral("speaker.fill"), {speaker}},
        {QStringLiteral("speaker.wave.2.fill"), {[] {
             QPainterPath path = speaker();
             // The waves are open arcs; turning them into stroke outlines lets them be filled
             // together with the speaker, since this entry is filled.
             QPainterPathStroker stroker;
             stroker.setWidth(0.07);
             stroker.setCapStyle(Qt::RoundCap);
             path.addPath(stroker.createStroke(speakerWaves()));
             return path;
         }}},
        {QStringLiteral("slider.horizontal.3"), {sliders, false, 0.07}},
        {QStringLiteral("music.note"), {musicNote}},
        {QStringLiteral("xmark"), {cross, false, 0.09}},
        {QStringLiteral("eject.fill"), {eject}},
        {QStringLiteral("ellipsis"), {ellipsis}},
        {QStringLiteral("chevron.right.2"), {doubleChevron, false, 0.1}},
    };
    return table;
}

} // namespace

bool IconPainter::knows(const QString& symbol)
{
    return symbols().count(symbol) > 0;
}

void IconPainter::paint(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& colour)
{
    const auto found = symbols().find(symbol);
    if (found == symbols().end() || box.isEmpty())
        return;
    // Uses the shorter side so the symbol stays square: a 40 × 20 box at the origin draws in a 20
    // × 20 square.
    const qreal side = std::min(box.width(), box.height());
    QTransform transform;
    // The scale applies to the unit path first and the translation after, so in that 40 × 20 box
    // the unit corner (1, 1) lands at (30, 20).
    transform.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    transform.scale(side, side);
    const QPainterPath path = transform.map(found->second.path());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (found->second.filled) {
        painter.fillPath(path, colour);
    } else {
        // At least 1 px wide: a 10 px square with 0.08 would ask for 0.8.
        QPen pen(colour, std::max<qreal>(1, found->second.strokeWidth * side));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
    painter.restore();
}

QImage IconPainter::image(const QString& symbol, int side, const QColor& colour, qreal devicePixelRatio)
{
    // Rounded up to whole device pixels and never below one: side 15 at ratio 1.25 gives 19.
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With the ratio set, the painter works in logical pixels, so the box below is `side` units
    // across.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, side, side), symbol, colour);
    return image;
}

} // namespace qf
