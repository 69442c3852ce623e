#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;
class QPaintDevice;
class QRect;

namespace qf {

// One line of a cell's text, cut short with an ellipsis to a width and laid out once, then drawn
// as QPainter::drawText draws one line in a box. Shaping the text is most of what drawing it costs,
// so a cell drawn again on every frame of a scroll only pays for its glyphs.
class CellText {
public:
    // `device` is what the text is laid out for (the painter's device).
    CellText(const QString& text, const QFont& font, int width, QPaintDevice* device);
    CellText(const CellText&) = delete;
    CellText& operator=(const CellText&) = delete;

    // Whether this is the given text, in that font, cut to that width.
    bool shows(const QString& text, const QFont& font, int width) const;

    // Draws the line centred vertically in the box, against its left or right edge, in the
    // painter's pen; clipped to the box when it does not fit, as drawText clips.
    void draw(QPainter& painter, const QRect& box, Qt::Alignment horizontal) const;

private:
    QString text_;
    QFont font_;
    int width_;
    QTextLayout layout_;
    qreal height_ = 0;
};

} // namespace qf
