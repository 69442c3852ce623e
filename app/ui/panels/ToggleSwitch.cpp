/*
 * Draws a checkable button as a rounded capsule with a round knob, using Theme colours for the
 * checked, pressed and focused states. sizeHint adds a ring margin on every side of the track, so
 * the focus ring drawn in paintEvent stays inside the widget.
 */
#include "app/ui/panels/ToggleSwitch.h"

#include "app/ui/frame/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qf {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // With tab focus only, a mouse click does not give the switch focus, so the ring shows only
    // for keyboard users.
    setFocusPolicy(Qt::TabFocus);
}

namespace {

constexpr QSizeF trackSize(26, 15);
// Room around the track for the focus ring.
constexpr qreal ringMargin = 3;

} // namespace

QSize ToggleSwitch::sizeHint() const
{
    // 26 + 2 × 3 = 32 wide by 15 + 2 × 3 = 21 high.
    return QSizeF(trackSize.width() + 2 * ringMargin, trackSize.height() + 2 * ringMargin).toSize();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF track{QPointF(), trackSize};
    // The track keeps its fixed size and is centred in whatever rectangle the layout gives the
    // widget.
    track.moveCenter(QRectF(rect()).center());
    const qreal radius = track.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);
    painter.fillPath(capsule, isChecked() ? Theme::accent() : Theme::raised());
    painter.setPen(QPen(Theme::hairline(), 1));
    painter.drawPath(capsule);
    const qreal knob = track.height() - 4;
    // The knob is 15 − 4 = 11 across, with a 2 inset. On a track from x 3 to x 29, it sits at x 5
    // when off and at 29 − 2 − 11 = 16 when on.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? Theme::muted() : Theme::text());
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus())
        Theme::paintFocusRing(painter, track.adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin),
                              radius + ringMargin);
}

} // namespace qf
