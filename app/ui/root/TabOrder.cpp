#include "app/ui/root/TabOrder.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace qf {

namespace {

void collect(QWidget& widget, std::vector<QWidget*>& found)
{
    if (widget.isHidden() || !widget.isEnabled())
        return;
    if (widget.focusPolicy() & Qt::TabFocus)
        found.push_back(&widget);
    for (QObject* child : widget.children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !childWidget->isWindow())
            collect(*childWidget, found);
    }
}

// A control inside scrolled lists or pages is scrolled into view, by each of them, as it takes the focus.
void reveal(QWidget& control)
{
    for (QWidget* parent = control.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent))
            scroll->ensureWidgetVisible(&control, 0, 0);
    }
}

} // namespace

std::vector<QWidget*> TabOrder::controls(QWidget& area)
{
    std::vector<QWidget*> found;
    collect(area, found);
    return found;
}

bool TabOrder::move(const std::vector<QWidget*>& areas, bool forward)
{
    std::vector<QWidget*> order;
    for (QWidget* area : areas) {
        if (area && area->isVisible()) {
            const std::vector<QWidget*> inside = controls(*area);
            order.insert(order.end(), inside.begin(), inside.end());
        }
    }
    if (order.empty())
        return false;
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    const auto at = std::find(order.begin(), order.end(), QApplication::focusWidget());
    std::ptrdiff_t next = 0;
    if (at == order.end())
        next = forward ? 0 : count - 1;
    else
        next = ((at - order.begin()) + (forward ? 1 : -1) + count) % count;
    QWidget* control = order[static_cast<std::size_t>(next)];
    reveal(*control);
    control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace qf
