/*
 * Paints a soft radial glow around a given point, scaled and faded with the artwork's bloom. Each
 * setter repaints only when its value actually changes.
 */
#include "app/ui/nowplaying/StageGlow.h"

#include "app/ui/frame/Theme.h"

#include <QPainter>
#include <QRadialGradient>

namespace qf {

StageGlow::StageGlow(QWidget* parent) : QWidget(parent), colour_(Theme::accentDeep())
{
    // Ignores the mouse and focus, so clicks and Tab reach the widgets beneath and beside it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void StageGlow::setCentre(std::optional<QPointF> centre)
{
    if (centre == centre_)
        return;
    centre_ = centre;
    update();
}

void StageGlow::setColour(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void StageGlow::setBloom(qreal scale, qreal opacity)
{
    if (scale == scale_ && opacity == opacity_)
        return;
    scale_ = scale;
    opacity_ = opacity;
    update();
}

void StageGlow::paintEvent(QPaintEvent*)
{
    if (!centre_ || opacity_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    painter.translate(*centre_);
    // Translating before scaling makes the glow grow and shrink about the centre rather than the
    // widget's corner.
    painter.scale(scale_, scale_);
    QColor inner = colour_;
    inner.setAlphaF(0.55);
    QColor middle = Theme::accentDeep();
    middle.setAlphaF(0.25);
    // Three colours spread evenly from the start radius to the end radius; solid inside the start.
    QRadialGradient gradient(QPointF(), endRadius);
    gradient.setColorAt(0, inner);
    // With radii 120 and 420 the stops fall at 0, about 0.286, about 0.643 and 1. The middle stop
    // is always the theme's deep accent, whatever colour was set.
    gradient.setColorAt(startRadius / endRadius, inner);
    gradient.setColorAt((startRadius + endRadius) / 2 / endRadius, middle);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(-endRadius, -endRadius, 2 * endRadius, 2 * endRadius), gradient);
}

} // namespace qf
