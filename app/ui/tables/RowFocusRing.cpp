#include "app/ui/tables/RowFocusRing.h"

#include "app/ui/frame/Theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace qf {

void RowFocusRing::paint(QAbstractItemView& view)
{
    if (!view.hasFocus())
        return;
    QPainter painter(view.viewport());
    const QModelIndex current = view.currentIndex();
    // Without a current row (nothing to choose) the focus is on the view as a whole.
    if (!current.isValid()) {
        Theme::paintFocusRing(painter, QRectF(view.viewport()->rect()), 3);
        return;
    }
    const QRect cell = view.visualRect(current);
    if (cell.isEmpty())
        return;
    Theme::paintFocusRing(painter, QRectF(0, cell.top(), view.viewport()->width(), cell.height()), 3);
}

void RowFocusRing::changed(QAbstractItemView& view)
{
    // The ring spans every column, more than the view repaints for its current cell.
    view.viewport()->update();
}

} // namespace qf
