/*
 * Paints the accent bar after the fill, so the bar stays on top of it.
 */
#include "app/ui/tables/QuietRow.h"

#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {

void QuietRow::paintSelection(QPainter& painter, const QRect& cell, bool firstColumn)
{
    painter.fillRect(cell, Theme::raised());
    if (firstColumn) {
        painter.fillRect(QRect(cell.left(), cell.top(), 2, cell.height()), Theme::accent());
    }
}

} // namespace qf
