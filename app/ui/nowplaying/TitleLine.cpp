/*
 * Draws one line of text, centred and elided to its current width. The size hint asks for the full
 * text's width; the minimum asks only for the height.
 */
#include "app/ui/nowplaying/TitleLine.h"

#include <QPainter>

namespace qf {

TitleLine::TitleLine(const QFont& font, const QColor& color, QWidget* parent) : QWidget(parent), color_(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TitleLine::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // The hint's width follows the text, so the layout is told to recompute.
    updateGeometry();
    update();
}

QSize TitleLine::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
}

QSize TitleLine::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void TitleLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text_, Qt::ElideRight, width()));
}

} // namespace qf
