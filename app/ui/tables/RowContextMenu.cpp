/*
 * A right press is swallowed before the view can select on it. The context-menu event that follows
 * finds the clicked row and shows whatever menu the caller builds.
 */
#include "app/ui/tables/RowContextMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace qf {

bool RowContextMenu::takeRightPress(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return false;
    event->accept();
    return true;
}

void RowContextMenu::open(const QAbstractItemView& view, QContextMenuEvent* event,
                          const std::function<QMenu&(std::optional<int>)>& prepare)
{
    std::optional<int> clicked;
    // A menu opened from the keyboard gets no row, even when a row is current.
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (const QModelIndex index = view.indexAt(event->pos()); index.isValid())
            clicked = index.row();
    }
    QMenu& menu = prepare(clicked);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
    event->accept();
}

} // namespace qf
