#include "app/ui/screens/CaptionButton.h"

#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {

CaptionButton::CaptionButton(const QString& text, qreal size, QWidget* parent)
    : QAbstractButton(parent), color_(Theme::muted())
{
    setText(text.toUpper());
    setFont(Theme::Fonts::mono(size, QFont::Normal, size * 0.12));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CaptionButton::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

QSize CaptionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    painter.drawText(rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    Theme::paintFocusRing(painter, *this, 2);
}

} // namespace qf
