#pragma once

#include "app/ui/tables/QueueModel.h"

#include <QListView>

#include <memory>
#include <optional>
#include <unordered_set>

class QMenu;

namespace qf {

class QueueCellDelegate;
class UiStore;

// What plays after the current track, under "Playing next" and "Next up". Entries are reordered by
// dragging them inside the table, moved to the front with "Play Next" and removed with "Remove" or
// Backspace/Delete; every change goes to the store, and the table shows the queue it gets back.
class QueueTable : public QListView {
    Q_OBJECT

public:
    explicit QueueTable(UiStore& store, QWidget* parent = nullptr);
    ~QueueTable() override;

    // What the table asks for when its host proposes no size.
    QSize sizeHint() const override { return {300, 400}; }

    QueueModel& queue() { return model_; }
    void refresh(const std::vector<QueueEntry>& upNext);

    std::unordered_set<Uuid> selectedIDs() const;
    void removeSelection();

    // Builds the context menu for a click on a row (none for a click outside the rows).
    QMenu& prepareContextMenu(std::optional<int> clickedRow);

    // The row a drop at a point lands above: the row under it, or the next one past its middle.
    int dropRow(const QPoint& position) const;
    // Takes dragged rows dropped above a row: moves the ids the data holds there. False, sending
    // nothing, when the table refuses the drop or the data holds no id.
    bool acceptDrop(const QMimeData& data, bool fromThisTable, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The keys move between songs only: a header is never the current row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // The row of a song nearest to `row`, looking `step` rows at a time, then the other way.
    std::optional<int> songRowNear(int row, int step) const;

    UiStore& store_;
    QueueModel model_;
    QueueCellDelegate* cells_;
    std::unique_ptr<QMenu> contextMenu_;
    // Where the first of the songs removed by key was: the song that takes its place becomes current.
    std::optional<int> removedByKey_;
};

} // namespace qf
