/*
 * Paints a capsule-shaped text button: its size hint is the text's width and height plus fixed
 * padding, and paintEvent fills, outlines and labels the capsule from the theme according to the
 * enabled and pressed states.
 */
#include "app/ui/frame/PillButton.h"

#include "app/ui/frame/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace qf {

namespace {

constexpr int horizontalPadding = 24;
constexpr int verticalPadding = 9;

} // namespace

PillButton::PillButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setObjectName(QStringLiteral("pill"));
    setAccessibleName(text);
    setFont(Theme::Fonts::system(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize PillButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on whole pixels instead of splitting it over two;
    // half the height as radius makes the ends fully round.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = outer.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(outer, radius, radius);
    const QColor fill = isDown() ? Theme::accentDeep() : Theme::raised();
    // A disabled button keeps the raised fill even while down.
    painter.fillPath(capsule, isEnabled() ? fill : Theme::raised());
    QColor outline = Theme::accent();
    outline.setAlphaF(isEnabled() ? 0.7 : 0.25);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(capsule);
    painter.setPen(isEnabled() ? Theme::text() : Theme::muted());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    Theme::paintFocusRing(painter, *this, radius);
}

} // namespace qf
