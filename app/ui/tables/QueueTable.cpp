/*
 * Shows the queue as header and entry rows from model_ and turns every edit into an action for the
 * store: removal by key or menu, Play Next, and reordering by dragging within the table. The table
 * never edits the model itself. refresh applies the queue the store sends back, and only when the
 * model reports a change. A key removal records its first row in removedByKey_, and the next
 * refresh that changes the model uses it to pick the new current row. Drag data carries entry ids
 * through QueueDrop, and a drop becomes a move to an offset counted in entries, with headers left
 * out.
 */
#include "app/ui/tables/QueueTable.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/tables/ActionMenuItem.h"
#include "app/ui/tables/QueueCellDelegate.h"
#include "app/ui/tables/QueueDrop.h"
#include "app/ui/tables/RowContextMenu.h"
#include "app/ui/tables/RowFocusRing.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <utility>

namespace qf {

QueueTable::QueueTable(UiStore& store, QWidget* parent)
    : QListView(parent), store_(store), cells_(new QueueCellDelegate(this))
{
    setObjectName(QStringLiteral("queue"));
    setAccessibleName(QStringLiteral("Queue"));
    setModel(&model_);
    setItemDelegate(cells_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // Drags start and end in this table (dragEnterEvent refuses any other source), and a move is
    // the default action.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Theme::canvas());
    palette.setColor(QPalette::Window, Theme::canvas());
    palette.setColor(QPalette::Text, Theme::text());
    setPalette(palette);
}

QueueTable::~QueueTable() = default;

std::unordered_set<Uuid> QueueTable::selectedIDs() const
{
    std::unordered_set<Uuid> ids;
    // Selected rows without an entry, such as headers, add nothing, and the set keeps each id
    // once.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (const QueueEntry* entry = model_.entry(index.row())) {
            ids.insert(entry->id);
        }
    }
    return ids;
}

void QueueTable::refresh(const std::vector<QueueEntry>& upNext)
{
    // When nothing changed, the current row stays, and a pending removedByKey_ waits for the
    // refresh that does show the removal.
    if (!model_.update(upNext))
        return;
    // Read and cleared in one step, so a key removal steers the current row only once.
    const std::optional<int> removed = std::exchange(removedByKey_, std::nullopt);
    // Left to itself the current row would move up to the row above, a header perhaps: the song
    // that took the removed one's place becomes current, and without a song there is no current row.
    const QModelIndex current = currentIndex();
    if (!removed && (!current.isValid() || model_.entry(current.row())))
        return;
    // Example: the key removed from row 5 and the queue now has 5 rows, so from is clamped to 4,
    // the last row. An empty queue gives -1, where songRowNear finds nothing.
    const int from = removed ? std::min(*removed, model_.rowCount() - 1) : current.row();
    // Looking down first picks the song that slid into the removed row. Looking up is the fallback
    // when the removal emptied the end of the queue.
    if (const std::optional<int> row = songRowNear(from, 1)) {
        setCurrentIndex(model_.index(*row));
        return;
    }
    // With no song at all, the current index is dropped so that no header stays current.
    selectionModel()->clearCurrentIndex();
    // The table itself now has the focus, and a screen reader hears that rather than the header.
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// Both passes start at `row` itself, so a song there is returned at once, and a `row` outside the
// table finds nothing. Example: with header 0, song 1, header 2, song 3, a search from 2 with step
// 1 gives 3 and with step -1 gives 1.
std::optional<int> QueueTable::songRowNear(int row, int step) const
{
    for (const int direction : {step, -step}) {
        for (int at = row; at >= 0 && at < model_.rowCount(); at += direction) {
            if (model_.entry(at))
                return at;
        }
    }
    return std::nullopt;
}

void QueueTable::removeSelection()
{
    // Sends one RemoveFromQueue per selected id, in the set's order. An empty selection sends
    // nothing.
    for (const Uuid& id : selectedIDs())
        store_.send(Action::RemoveFromQueue{id});
}

QMenu& QueueTable::prepareContextMenu(std::optional<int> clickedRow)
{
    // The menu is built once and refilled on every open. clear drops the items of the previous
    // open.
    if (!contextMenu_) {
        contextMenu_ = std::make_unique<QMenu>();
    }
    QMenu& menu = *contextMenu_;
    menu.clear();
    // A keyboard open, a click below the rows or a click on a row without an entry leaves
    // `clicked` null and the menu empty, and RowContextMenu::open does not show an empty menu.
    const QueueEntry* clicked = clickedRow ? model_.entry(*clickedRow) : nullptr;
    if (!clicked) {
        return menu;
    }
    std::vector<Uuid> ids;
    // A right press leaves the selection alone. A click on a selected row therefore acts on the
    // whole selection, and a click elsewhere acts on that row alone.
    if (selectionModel()->isRowSelected(*clickedRow, QModelIndex())) {
        const std::unordered_set<Uuid> selected = selectedIDs();
        ids.assign(selected.begin(), selected.end());
    } else {
        ids.push_back(clicked->id);
    }
    // Sorted so the ids reach the store in a fixed order rather than the set's hash order.
    std::sort(ids.begin(), ids.end());
    // The actions capture the store and a copy of the ids, not the table, so what they send is
    // fixed when the menu is built.
    UiStore& store = store_;
    // Decided by the clicked entry alone, even when the selection holds entries of both kinds.
    if (!clicked->isUserQueued) {
        menu.addAction(new ActionMenuItem(
            QStringLiteral("Play Next"),
            [&store, ids] {
                // Offset 0 is the front of the queue, counted in entries.
                store.send(Action::MoveInQueue{ids, 0});
            },
            &menu));
    }
    menu.addAction(new ActionMenuItem(
        QStringLiteral("Remove"),
        [&store, ids] {
            for (const Uuid& id : ids)
                store.send(Action::RemoveFromQueue{id});
        },
        &menu));
    return menu;
}

int QueueTable::dropRow(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        // Below the last row, or on an empty table, the drop goes after the end.
        return model_.rowCount();
    }
    const QRect rect = visualRect(index);
    // Example: a row at top 84 that is 28 pixels high has its centre at y 97. A drop at y 90 lands
    // above that row, and a drop at y 100 lands above the next one.
    return position.y() < rect.center().y() ? index.row() : index.row() + 1;
}

bool QueueTable::acceptDrop(const QMimeData& data, bool fromThisTable, int row)
{
    if (!QueueDrop::accepts(fromThisTable, row)) {
        return false;
    }
    std::vector<Uuid> ids = QueueDrop::read(data);
    if (ids.empty()) {
        return false;
    }
    // The table row counts headers and the store's offset does not. Example: with rows Playing
    // next, A, Next up, B, C, a drop at row 3 becomes offset 1, after A.
    store_.send(Action::MoveInQueue{std::move(ids), QueueRow::offsetAbove(model_.rows(), row)});
    return true;
}

void QueueTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // The lowest selected row is kept before anything is sent, so the refresh that shows the
        // removal can make the song that moves into that row current.
        const QModelIndexList selected = selectionModel()->selectedRows();
        if (!selected.isEmpty()) {
            const auto first = std::min_element(selected.begin(), selected.end(),
                                                [](const auto& a, const auto& b) { return a.row() < b.row(); });
            removedByKey_ = first->row();
        }
        // Runs even with nothing selected and then sends nothing. The key is taken either way and
        // does not reach the parent.
        removeSelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

QModelIndex QueueTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = QListView::moveCursor(cursorAction, modifiers);
    if (!index.isValid() || model_.entry(index.row()))
        return index;
    // A move up the table keeps going up past the header, and any other move goes down.
    // songRowNear turns back when that side holds no song. Example: Up from the first song under
    // Next up lands on its header, then goes on to the last song above it, or back to the same
    // song when none is above.
    const bool backwards = cursorAction == MoveUp || cursorAction == MovePrevious || cursorAction == MovePageUp ||
                           cursorAction == MoveLeft;
    const std::optional<int> row = songRowNear(index.row(), backwards ? -1 : 1);
    // With no song anywhere, an invalid index is returned, which leaves the current row as it was.
    return row ? model_.index(*row) : QModelIndex();
}

void QueueTable::mousePressEvent(QMouseEvent* event)
{
    // The right press is swallowed so the selection stays as it was for the context-menu event
    // that follows.
    if (!RowContextMenu::takeRightPress(event))
        QListView::mousePressEvent(event);
}

void QueueTable::contextMenuEvent(QContextMenuEvent* event)
{
    RowContextMenu::open(*this, event,
                         [this](std::optional<int> clicked) -> QMenu& { return prepareContextMenu(clicked); });
}

void QueueTable::startDrag(Qt::DropActions)
{
    // Rows in table order; headers are never dragged.
    std::vector<Uuid> ids;
    // selectedIndexes is in selection order, so it is sorted to put the ids in table order.
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : indexes) {
        if (const QueueEntry* entry = model_.entry(index.row())) {
            ids.push_back(entry->id);
        }
    }
    if (ids.empty()) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(QueueDrop::write(ids));
    // The table never removes the rows itself: the store moves them and the table shows the result.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void QueueTable::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags from other widgets, or without queue ids, are refused here, so no drop indicator or
    // drop follows for them.
    if (event->source() != this || !event->mimeData()->hasFormat(QueueDrop::mimeType())) {
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
}

void QueueTable::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class runs first for its drop indicator and scrolling. The accept or ignore below
    // then replaces its verdict, judged at the row dropRow gives.
    QListView::dragMoveEvent(event);
    const bool fromThisTable = event->source() == this;
    if (!QueueDrop::accepts(fromThisTable, dropRow(event->position().toPoint()))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QueueTable::paintEvent(QPaintEvent* event)
{
    // The delegate is prepared before the rows paint, and the ring is painted after them so it
    // lies on top.
    cells_->prepare();
    QListView::paintEvent(event);
    RowFocusRing::paint(*this);
}

void QueueTable::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // The ring's row or visibility may have changed, so the viewport is repainted.
    RowFocusRing::changed(*this);
}

void QueueTable::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    RowFocusRing::changed(*this);
}

void QueueTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Runs for mouse, key and programmatic moves alike, so the ring follows every change of the
    // current row.
    RowFocusRing::changed(*this);
}

void QueueTable::dropEvent(QDropEvent* event)
{
    // The drop is handled here in full, and the base class's dropEvent is never called.
    const int row = dropRow(event->position().toPoint());
    if (acceptDrop(*event->mimeData(), event->source() == this, row)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // These steps reset what the base class would otherwise reset: auto-scroll stops, the drag
    // state ends and the drop indicator is painted away.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

} // namespace qf
