#pragma once

#include <functional>
#include <optional>

class QAbstractItemView;
class QContextMenuEvent;
class QMenu;
class QMouseEvent;

namespace qf {

// How both tables open their context menus: on the row under the pointer, without a right-click
// changing the selection; from the keyboard, with no clicked row.
struct RowContextMenu {
    // Takes a right press so the view does not select on it; false for any other press.
    static bool takeRightPress(QMouseEvent* event);
    // Asks `prepare` for the menu of the clicked row (none from the keyboard or below the rows) and
    // shows it where the event asks, unless it is empty.
    static void open(const QAbstractItemView& view, QContextMenuEvent* event,
                     const std::function<QMenu&(std::optional<int>)>& prepare);
};

} // namespace qf
