#include "app/ui/root/TabOrder.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace qf {

namespace {

// A widget's children as they read: line by line from the top, each line from the left, whatever
// order they were made in. A child belongs to the line of the first one whose height its middle
// lies in; children in one place (layers) keep the order they were made in.
std::vector<QWidget*> readingOrder(const QWidget& widget)
{
    std::vector<QWidget*> children;
    for (QObject* child : widget.children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget && !childWidget->isWindow() && !childWidget->isHidden())
            children.push_back(childWidget);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    auto line = children.begin();
    while (line != children.end()) {
        const QRect first = (*line)->geometry();
        const auto end = std::find_if(line, children.end(), [&first](const QWidget* child) {
            return child->geometry().center().y() > first.bottom();
        });
        std::stable_sort(line, end, [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        line = end;
    }
    return children;
}

void collect(QWidget& widget, std::vector<QWidget*>& found)
{
    if (widget.isHidden() || !widget.isEnabled())
        return;
    // The focused widget counts too, Tab stop or not (a screen's title), so Tab goes on from its place.
    if ((widget.focusPolicy() & Qt::TabFocus) || QApplication::focusWidget() == &widget)
        found.push_back(&widget);
    for (QWidget* child : readingOrder(widget))
        collect(*child, found);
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
