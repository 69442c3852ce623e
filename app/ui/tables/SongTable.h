#pragma once

#include "app/ui/tables/SongTableModel.h"
#include "core/Collection.h"

#include <QElapsedTimer>
#include <QTableView>

#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace qf {

class PlaylistMenu;
class SongCellDelegate;
class UiStore;

// The list of songs of the library's Songs tab, a collection page and the search page. Gestures
// become actions sent to the store: Return or a double-click plays from a row, Alt+Return queues the
// selection next, the context menu queues, adds to playlists and goes to the album or artist.
class SongTable : public QTableView {
    Q_OBJECT

public:
    SongTable(UiStore& store, bool showsAlbum, QWidget* parent = nullptr);
    ~SongTable() override;

    // The host's refresh: an unchanged list only repaints the old and new playing rows, if the
    // playing track changed; any other list reloads the table.
    void refresh(const std::vector<Track>& tracks, const std::optional<Collection>& context);

    SongTableModel& songs() { return model_; }

    // The tracks a command acts on: the clicked row's alone when it lies outside the selection,
    // otherwise every selected row's, in row order.
    std::vector<Track> selectedTracks() const;

    // Builds the context menu for a click on a row (none for a click outside the rows); the
    // menu's commands act on that click until the next one.
    QMenu& prepareContextMenu(std::optional<int> clickedRow);

    void playSelection();
    void playNext();
    void playLater();
    void goToAlbum();
    void goToArtist();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Home and End go to the first and last song, not along the row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyboardSearch(const QString& search) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void playClicked(const QModelIndex& index);
    // The last row the user added to the selection, if it is still selected.
    std::optional<int> selectedRow() const;
    std::optional<int> singleSelectedRow() const;
    void fitColumns();

    UiStore& store_;
    SongTableModel model_;
    SongCellDelegate* cells_;
    std::optional<Collection> context_;
    std::optional<int> clickedRow_;
    std::unique_ptr<QMenu> contextMenu_;
    std::unique_ptr<PlaylistMenu> playlistMenu_;
    QString typed_;
    QElapsedTimer lastTyped_;
};

} // namespace qf
