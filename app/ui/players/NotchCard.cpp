/*
 * Sets up a button named, and tooltipped, with showMainText, which paints nothing of its own and
 * never takes focus.
 */
#include "app/ui/players/NotchCard.h"

namespace qf {

NotchCard::NotchCard(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("notch-card"));
    setAccessibleName(QString::fromUtf8(showMainText));
    setToolTip(QString::fromUtf8(showMainText));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// Empty on purpose, so only the child widgets and the parent's background are visible.
void NotchCard::paintEvent(QPaintEvent*) {}

} // namespace qf
