/*
 * Shows tracks as fixed-height rows with columns fitted to the viewport's width, and sends every
 * play and queue request to the store. refresh reloads the model only when the track list differs,
 * and otherwise only updates which track is playing. Context-menu actions read selectedTracks,
 * which returns the clicked row alone while a menu opened on an unselected row is showing.
 * prepareContextMenu sets clickedRow_, and contextMenuEvent clears it once the menu has closed.
 * Typing finds a row by title, and a one-row selection is handed to the store's stageLikely.
 */
#include "app/ui/tables/SongTable.h"

#include "app/ui/frame/ShortBands.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/tables/ColumnFit.h"
#include "app/ui/tables/PlaylistMenu.h"
#include "app/ui/tables/RowContextMenu.h"
#include "app/ui/tables/RowFocusRing.h"
#include "app/ui/tables/SongCellDelegate.h"
#include "app/ui/tables/TitleTypeSelect.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace qf {

SongTable::SongTable(UiStore& store, bool showsAlbum, QWidget* parent)
    : QTableView(parent), store_(store), model_(showsAlbum), cells_(new SongCellDelegate(this))
{
    setObjectName(QStringLiteral("song-table"));
    setAccessibleName(QStringLiteral("Songs"));
    setModel(&model_);
    setItemDelegate(cells_);

    // With the header hidden, the column widths come from fitColumns alone.
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    // The minimum is set to zero so the header's own minimum cannot raise the rows above the
    // delegate's rowHeight.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(SongCellDelegate::rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Theme::canvas());
    palette.setColor(QPalette::Window, Theme::canvas());
    palette.setColor(QPalette::Text, Theme::text());
    setPalette(palette);
    // The table fills its own background, in short bands.
    viewport()->setAutoFillBackground(false);
    // Qt does not clear the viewport before painting, because paintEvent fills every exposed area
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    // A double click on any cell plays from that row.
    connect(this, &QAbstractItemView::doubleClicked, this, &SongTable::playClicked);
    fitColumns();
}

SongTable::~SongTable() = default;

void SongTable::refresh(const std::vector<Track>& tracks, const std::optional<Collection>& context)
{
    // The context is recorded even when the tracks are unchanged, for the next play from this
    // table.
    context_ = context;
    const auto& current = store_.state().playback.current;
    std::optional<ItemRef> playing = current ? std::optional<ItemRef>(current->ref()) : std::nullopt;
    // With the same tracks the model is not reloaded, and only the playing marker may need to
    // change.
    if (model_.tracks() == tracks) {
        if (model_.playing() != playing) {
            model_.setPlaying(std::move(playing));
        }
        return;
    }
    // With new tracks the model is rebuilt with the playing track, and the columns are fitted
    // again.
    model_.reload(tracks, std::move(playing));
    fitColumns();
}

std::vector<Track> SongTable::selectedTracks() const
{
    const std::vector<Track>& tracks = model_.tracks();
    // While a context menu opened on an unselected row is showing, that row alone is meant, since
    // the right press left the selection elsewhere.
    if (clickedRow_ && *clickedRow_ >= 0 && static_cast<std::size_t>(*clickedRow_) < tracks.size() &&
        !selectionModel()->isRowSelected(*clickedRow_, QModelIndex())) {
        return {tracks[static_cast<std::size_t>(*clickedRow_)]};
    }
    std::vector<int> rows;
    // Otherwise every selected row is used, sorted into table order. Rows past the end of the
    // tracks are skipped.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<Track> selected;
    selected.reserve(rows.size());
    for (int row : rows) {
        if (static_cast<std::size_t>(row) < tracks.size()) {
            selected.push_back(tracks[static_cast<std::size_t>(row)]);
        }
    }
    return selected;
}

QMenu& SongTable::prepareContextMenu(std::optional<int> clickedRow)
{
    if (!contextMenu_) {
        contextMenu_ = std::make_unique<QMenu>();
    }
    // Set before selectedTracks runs, so both the menu's contents and its later actions see the
    // clicked row.
    clickedRow_ = clickedRow;
    QMenu& menu = *contextMenu_;
    menu.clear();
    const std::vector<Track> selected = selectedTracks();
    // With no clicked row and no selection the menu stays empty and is not shown.
    if (selected.empty()) {
        return menu;
    }
    menu.addAction(QStringLiteral("Play Next"), this, &SongTable::playNext);
    menu.addAction(QStringLiteral("Play Later"), this, &SongTable::playLater);
    menu.addSeparator();
    // Built once and reused. Its lambda asks for the selection only when needed and yields no
    // tracks once the table is gone.
    if (!playlistMenu_) {
        playlistMenu_ = std::make_unique<PlaylistMenu>(
            store_,
            [table = QPointer<SongTable>(this)] { return table ? table->selectedTracks() : std::vector<Track>(); },
            this);
    }
    menu.addMenu(&playlistMenu_->menu());
    // Album and artist entries appear only for a single track whose ref is not local.
    if (selected.size() == 1 && !selected.front().ref().isLocal()) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Go to Album"), this, &SongTable::goToAlbum);
        menu.addAction(QStringLiteral("Go to Artist"), this, &SongTable::goToArtist);
    }
    return menu;
}

void SongTable::playSelection()
{
    if (const std::optional<int> row = selectedRow()) {
        // Plays the whole list from the chosen row, with the collection refresh last recorded.
        store_.send(Action::Play{model_.tracks(), *row, context_});
    }
}

void SongTable::playNext()
{
    if (std::vector<Track> tracks = selectedTracks(); !tracks.empty()) {
        store_.send(Action::PlayNext{std::move(tracks)});
    }
}

void SongTable::playLater()
{
    if (std::vector<Track> tracks = selectedTracks(); !tracks.empty()) {
        store_.send(Action::PlayLater{std::move(tracks)});
    }
}

void SongTable::goToAlbum()
{
    if (std::vector<Track> tracks = selectedTracks(); !tracks.empty()) {
        store_.goToAlbum(tracks.front());
    }
}

void SongTable::goToArtist()
{
    if (std::vector<Track> tracks = selectedTracks(); !tracks.empty()) {
        store_.goToArtist(tracks.front());
    }
}

void SongTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ctrl+Return belongs to the page around the table (it plays the whole collection).
        if (event->modifiers() & Qt::ControlModifier) {
            event->ignore();
            return;
        }
        // Alt+Return queues the selection next instead of playing it.
        if (event->modifiers() & Qt::AltModifier) {
            playNext();
        } else {
            playSelection();
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex SongTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Without Ctrl, QTableView moves Home and End within the row. With Ctrl added, they go to the
    // first and last row.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier; // the table's own keys for the first and last row
    return QTableView::moveCursor(cursorAction, modifiers);
}

void SongTable::mousePressEvent(QMouseEvent* event)
{
    // A right press never reaches the view, so the selection stays as it was for the menu.
    if (!RowContextMenu::takeRightPress(event))
        QTableView::mousePressEvent(event);
}

void SongTable::contextMenuEvent(QContextMenuEvent* event)
{
    RowContextMenu::open(*this, event,
                         [this](std::optional<int> clicked) -> QMenu& { return prepareContextMenu(clicked); });
    // menu.exec inside open returns only after the menu closes, so any action chosen from it ran
    // while clickedRow_ was still set.
    clickedRow_.reset();
}

void SongTable::keyboardSearch(const QString& search)
{
    // Empty or non-printable input, such as a control key, ends the typed run instead of
    // searching.
    if (search.isEmpty() || !std::all_of(search.begin(), search.end(), [](QChar c) { return c.isPrint(); })) {
        typed_.clear();
        return;
    }
    // Letters typed within the application's keyboard interval join the run, and a pause starts a
    // new one.
    const bool continuing = lastTyped_.isValid() && lastTyped_.elapsed() <= QApplication::keyboardInputInterval();
    if (!continuing) {
        typed_.clear();
    }
    lastTyped_.restart();
    typed_ += search;
    // A new search moves past the selected row; more letters refine the match at it. With no row
    // selected (the current row alone is not a choice the user made) the search starts at the top.
    const int current = currentIndex().isValid() && selectionModel()->isRowSelected(currentIndex().row(), {})
                            ? currentIndex().row()
                            : -1;
    // Example: with row 7 selected, "b" typed after a pause searches from 8. If that finds row 12,
    // "e" typed quickly afterwards searches for "be" from 12. With nothing selected, the search
    // starts at 0.
    const std::size_t start = static_cast<std::size_t>(continuing && current >= 0 ? current : current + 1);
    const auto row = TitleTypeSelect::find(model_.tracks(), typed_.toStdString(), start);
    if (!row) {
        return;
    }
    const QModelIndex index = model_.index(static_cast<int>(*row), 0);
    // Selects the whole row and makes it current.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

bool SongTable::viewportEvent(QEvent* event)
{
    // The columns share only the viewport's width, so any resize of the viewport refits them.
    if (event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QTableView::viewportEvent(event);
}

void SongTable::paintEvent(QPaintEvent* event)
{
    // Below the last row nothing is in view; the rows in view end at the last one.
    const int lastInView = rowAt(viewport()->height() - 1);
    // Example: with three 28-pixel rows in a 200-pixel viewport, rowAt(199) is -1, so the last row
    // in view is taken as row 2.
    cells_->prepare(rowAt(0), lastInView >= 0 ? lastInView : model_.rowCount() - 1);
    {
        // Scoped so this painter ends before the base class paints the rows on the same viewport,
        // since a device takes one active painter at a time.
        QPainter background(viewport());
        ShortBands::fill(background, event->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    }
    QTableView::paintEvent(event);
    RowFocusRing::paint(*this);
}

void SongTable::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    RowFocusRing::changed(*this);
}

void SongTable::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    RowFocusRing::changed(*this);
}

void SongTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    RowFocusRing::changed(*this);
}

void SongTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // Only a selection of exactly one row reaches stageLikely. Wider or empty selections send
    // nothing.
    if (const std::optional<int> row = singleSelectedRow()) {
        store_.stageLikely(model_.tracks(), *row, false);
    }
}

void SongTable::playClicked(const QModelIndex& index)
{
    if (index.isValid()) {
        store_.send(Action::Play{model_.tracks(), index.row(), context_});
    }
}

std::optional<int> SongTable::selectedRow() const
{
    const QModelIndex current = currentIndex();
    // The current row wins when it is selected, so Return plays the row the keyboard is on.
    // Otherwise the last of selectedRows is used, in the order the selection model lists them.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        return current.row();
    }
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.constLast().row();
}

std::optional<int> SongTable::singleSelectedRow() const
{
    // Looks at the ranges only, so a whole library selected costs no list of every row.
    std::optional<int> only;
    // Example: one range over row 4 across all columns gives 4. A range over rows 4 to 5, or
    // ranges at rows 4 and 7, give none. Two ranges on row 4 still count as one.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.height() > 1 || (only && *only != range.top())) {
            return std::nullopt;
        }
        only = range.top();
    }
    return only;
}

void SongTable::fitColumns()
{
    std::vector<ColumnFit::Column> columns;
    for (int section = 0; section < model_.columnCount(); ++section) {
        // The numbers for each column go to ColumnFit unchanged, and only the time column gives a
        // third.
        switch (model_.column(section)) {
        case SongTableModel::Column::title:
            columns.push_back({320, 120, std::nullopt});
            break;
        case SongTableModel::Column::artist:
            columns.push_back({200, 80, std::nullopt});
            break;
        case SongTableModel::Column::album:
            columns.push_back({220, 80, std::nullopt});
            break;
        case SongTableModel::Column::time:
            columns.push_back({56, 48, 64});
            break;
        }
    }
    // One gap per column is set aside before ColumnFit shares out the viewport, then given back to
    // each column, where the delegate insets half of it on either side. Example: four columns in
    // 900 pixels share 852, and each column then grows by 12.
    const int gaps = SongCellDelegate::columnGap * static_cast<int>(columns.size());
    const std::vector<int> widths = ColumnFit::widths(columns, viewport()->width() - gaps);
    for (std::size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), widths[i] + SongCellDelegate::columnGap);
}

} // namespace qf
