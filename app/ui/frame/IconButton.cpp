/*
 * Draws a symbol-only button through IconPainter: the setters store the symbol, the active flag or
 * the drawn side and ask for a repaint, and paintEvent picks the colour from those flags.
 */
#include "app/ui/frame/IconButton.h"

#include "app/ui/frame/IconPainter.h"
#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {

IconButton::IconButton(const QString& symbol, qreal side, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), side_(side)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::setSymbol(const QString& symbol)
{
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    update();
}

void IconButton::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    update();
}

void IconButton::setSymbolSide(qreal side)
{
    side_ = side;
    updateGeometry();
    update();
}

QSize IconButton::sizeHint() const
{
    // Rounds the fractional side up so the hint never clips the symbol: a side of 17.5 hints 18 ×
    // 18.
    const int side = qCeil(side_);
    return {side, side};
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = active_ ? Theme::accent() : Theme::text();
    if (!active_)
        colour.setAlphaF(isDown() ? 0.5 : 0.9);
    // Disabled wins over every other state, dimming even an active button's accent to 0.3.
    if (!isEnabled())
        colour.setAlphaF(0.3);
    QRectF box(0, 0, side_, side_);
    box.moveCenter(QRectF(rect()).center());
    IconPainter::paint(painter, box, symbol_, colour);
    Theme::paintFocusRing(painter, *this);
}

} // namespace qf
