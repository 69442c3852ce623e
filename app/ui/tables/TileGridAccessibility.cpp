/*
 * Gives assistive technology one element per tile of a TileGrid, which paints its tiles without
 * child widgets. A factory, installed once, builds an AccessibleGrid for each TileGrid. The grid
 * element counts the grid's items as its children and makes an AccessibleTile for an index the
 * first time it is asked. It registers that tile with Qt and keeps the id, so later queries return
 * the same element. Tiles read everything live from the grid through a guarded pointer.
 */
#include "app/ui/tables/TileGridAccessibility.h"

#include "app/ui/tables/TileGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace qf {

namespace {

// A tile's element holds only the grid and an index, never a copy of the item, so its name, place
// and state follow the grid's current items and scroll; an index past the end makes it invalid.
class AccessibleTile : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTile(TileGrid* grid, int index) : grid_(grid), index_(index) {}

    bool isValid() const override { return grid_ && index_ < static_cast<int>(grid_->items().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const Collection& item = grid_->items()[static_cast<std::size_t>(index_)];
        // The name matches what the tile paints, "title, subtitle"; the user text carries the
        // identifier shared by every tile element.
        if (kind == QAccessible::Name)
            return QString::fromUtf8(item.title()) + QStringLiteral(", ") + QString::fromStdString(item.subtitle());
        if (kind == QAccessible::UserText)
            return TileGridAccessibility::tileIdentifier();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect slot = grid_->tileRect(index_);
        return QRect(grid_->viewport()->mapToGlobal(slot.topLeft()), slot.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        // With nothing chosen, selected() is empty and no tile is selected; a tile reports focus
        // only when it is the chosen one and the grid has keyboard focus.
        state.selected = grid_->selected() == index_;
        state.focused = state.selected && grid_->hasFocus();
        // A tile is offscreen when it is scrolled out of the viewport or when the grid is hidden;
        // only a hidden grid makes it invisible.
        state.offscreen = !grid_->viewport()->rect().intersects(grid_->tileRect(index_)) || !grid_->isVisible();
        state.invisible = !grid_->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && isValid())
            grid_->open(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return index_; }

private:
    QPointer<TileGrid> grid_;
    int index_;
};

class AccessibleGrid : public QAccessibleWidget {
public:
    explicit AccessibleGrid(TileGrid* grid) : QAccessibleWidget(grid, QAccessible::List) {}

    ~AccessibleGrid() override
    {
        // The registry owns the tiles, so each id Qt still holds is deleted there; ids Qt has
        // already dropped are skipped.
        for (const auto& [index, id] : tiles_) {
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return static_cast<int>(grid()->items().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A kept id is reused only while Qt still holds its element; otherwise a new tile is
        // registered in its place, so one index keeps giving one element.
        if (const auto known = tiles_.find(index); known != tiles_.end()) {
            if (QAccessibleInterface* tile = QAccessible::accessibleInterface(known->second))
                return tile;
        }
        auto* tile = new AccessibleTile(grid(), index);
        tiles_[index] = QAccessible::registerAccessibleInterface(tile);
        return tile;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* tile = dynamic_cast<const AccessibleTile*>(child);
        // Only tiles whose parent lookup yields this very element count as children; anything else
        // gets -1.
        return tile && tile->parent() == this ? tile->index() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint point = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!grid()->viewport()->rect().contains(point))
            return nullptr;
        const std::optional<int> index = grid()->indexAt(point);
        return index ? child(*index) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const std::optional<int> selected = grid()->selected();
        return grid()->hasFocus() && selected ? child(*selected) : nullptr;
    }

private:
    TileGrid* grid() const { return static_cast<TileGrid*>(widget()); }

    // Each tile's element, made when first asked for and owned by Qt's registry.
    mutable std::map<int, QAccessible::Id> tiles_;
};

QAccessibleInterface* accessibleGrid(const QString&, QObject* object)
{
    if (auto* grid = qobject_cast<TileGrid*>(object))
        return new AccessibleGrid(grid);
    return nullptr;
}

} // namespace

const QString& TileGridAccessibility::tileIdentifier()
{
    static const QString identifier = QStringLiteral("tile");
    return identifier;
}

void TileGridAccessibility::install()
{
    // The static's initializer runs once per process, so only the first call installs the factory.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(accessibleGrid), true);
}

void TileGridAccessibility::attach(TileGrid& grid)
{
    install();
    if (!QAccessible::isActive())
        return;
    // Qt caches one element per object, so an element made before install would keep being
    // returned; deleting it sends the next query through the factory, while an element already of
    // this kind stays.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&grid);
    if (made && !dynamic_cast<AccessibleGrid*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void TileGridAccessibility::selectionMoved(TileGrid& grid, int index)
{
    if (!QAccessible::isActive() || !grid.hasFocus())
        return;
    QAccessibleInterface* gridInterface = QAccessible::queryAccessibleInterface(&grid);
    if (!gridInterface || index < 0 || index >= gridInterface->childCount())
        return;
    if (QAccessibleInterface* tile = gridInterface->child(index)) {
        // The selection moves without any widget gaining focus, so a focus event on the tile's
        // element is what lets a screen reader follow it.
        QAccessibleEvent focus(tile, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace qf
