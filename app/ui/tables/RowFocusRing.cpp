#include "app/ui/tables/RowFocusRing.h"

#include "app/ui/frame/Theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace qf {

void RowFocusRing::paint(QAbstractItemView& view)
{
    const QModelIndex current = view.currentIndex();
    if (!view.hasFocus() || !current.isValid())
        return;
    const QRect cell = view.visualRect(current);
    if (cell.isEmpty())
        return;
    QPainter painter(view.viewport());
    Theme::paintFocusRing(painter, QRectF(0, cell.top(), view.viewport()->width(), cell.height()), 3);
}

void RowFocusRing::changed(QAbstractItemView& view)
{
    // The ring spans every column, more than the view repaints for its current cell.
    view.viewport()->update();
}

} // namespace qf
