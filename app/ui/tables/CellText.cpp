/*
 * Lays out one line of text once per text, font and width, then draws it later with drawText's
 * placement and clipping. The constructor elides the text, turns its line breaks into spaces, lays
 * out a single line and records its height. `shows` lets a caller decide whether a cached instance
 * can be reused, and `draw` only positions and paints the shaped line.
 */
#include "app/ui/tables/CellText.h"

#include <QFontMetrics>
#include <QPainter>

namespace qf {

namespace {

// A single line has no line breaks: drawText shows them as spaces.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

} // namespace

CellText::CellText(const QString& text, const QFont& font, int width, QPaintDevice* device)
    : text_(text), font_(font), width_(width),
      layout_(oneLine(QFontMetrics(font).elidedText(text, Qt::ElideRight, width)), font, device)
{
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    // An empty string may give no valid line; the height then falls back to the font's line height
    // below.
    if (line.isValid()) {
        // Unbounded, as drawText lays out text it does not wrap.
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        height_ = line.height();
    }
    layout_.endLayout();
    if (layout_.lineCount() == 0) {
        height_ = QFontMetricsF(font).height();
    }
}

bool CellText::shows(const QString& text, const QFont& font, int width) const
{
    return width == width_ && text == text_ && font == font_;
}

void CellText::draw(QPainter& painter, const QRect& box, Qt::Alignment horizontal) const
{
    if (layout_.lineCount() == 0) {
        return;
    }
    const QTextLine line = layout_.lineAt(0);
    const qreal top = box.y() + (box.height() - height_) / 2;
    // For right alignment the line's end meets the box's right edge: a box at x 10, 100 wide, with
    // an advance of 40 starts the pen at 70.
    const qreal left = horizontal & Qt::AlignRight ? box.x() + box.width() - line.horizontalAdvance() : box.x();
    const QRectF bounds(horizontal & Qt::AlignRight ? box.x() + box.width() - line.naturalTextWidth() : box.x(), top,
                        line.naturalTextWidth(), height_);
    // The clip is set only when the text overflows, so a cell that fits costs no save and restore.
    const bool clipped = !QRectF(box).contains(bounds);
    if (clipped) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(left, top));
    if (clipped) {
        painter.restore();
    }
}

} // namespace qf
