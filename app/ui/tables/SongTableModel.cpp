/*
 * Serves a list of tracks to a table view, one row per track, and maps each column position to a
 * field; the album column exists only when the model is built to show it. reload swaps the whole
 * list and the playing reference under a model reset. setPlaying changes only the playing
 * reference and signals just the cells whose colour depends on it. data looks up the row's stored
 * track and answers with display text, the title colour, the alignment or a spoken summary.
 */
#include "app/ui/tables/SongTableModel.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/TimeText.h"

namespace qf {

SongTableModel::SongTableModel(bool showsAlbum, QObject* parent) : QAbstractTableModel(parent), showsAlbum_(showsAlbum)
{}

SongTableModel::Column SongTableModel::column(int section) const
{
    // Section 2 is the album when it is shown and the time otherwise, and any higher section is
    // the time. With the album shown, sections 0 to 3 read title, artist, album, time; without it,
    // 0 to 2 read title, artist, time.
    switch (section) {
    case 0:
        return Column::title;
    case 1:
        return Column::artist;
    case 2:
        return showsAlbum_ ? Column::album : Column::time;
    default:
        return Column::time;
    }
}

void SongTableModel::reload(std::vector<Track> tracks, std::optional<ItemRef> playing)
{
    // The reset brackets both assignments, so a view never reads a row count that disagrees with
    // the list.
    beginResetModel();
    tracks_ = std::move(tracks);
    playing_ = std::move(playing);
    endResetModel();
}

void SongTableModel::setPlaying(std::optional<ItemRef> playing)
{
    // The previous reference is kept so that rows matching either the old or the new playing track
    // get signalled. An empty reference on either side matches no row.
    const std::optional<ItemRef> old = std::exchange(playing_, std::move(playing));
    // One signal per cell: a view repaints just that cell, where a range would repaint it all.
    for (std::size_t row = 0; row < tracks_.size(); ++row) {
        const ItemRef& ref = tracks_[row].ref();
        if (ref == old || ref == playing_) {
            // Only column 0 is signalled, because only the title's foreground depends on the
            // playing track.
            const QModelIndex cell = index(static_cast<int>(row), 0);
            emit dataChanged(cell, cell, {Qt::ForegroundRole});
        }
    }
}

int SongTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no child rows, so a valid parent gets zero.
    return parent.isValid() ? 0 : static_cast<int>(tracks_.size());
}

int SongTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (showsAlbum_ ? 4 : 3);
}

QVariant SongTableModel::data(const QModelIndex& index, int role) const
{
    // A row past the list, such as one from a stale index, gets an empty value instead of a read
    // out of range.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= tracks_.size()) {
        return {};
    }
    const Track& track = tracks_[static_cast<std::size_t>(index.row())];
    const Column col = column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (col) {
        case Column::title:
            return QString::fromUtf8(track.title());
        case Column::artist:
            return QString::fromUtf8(track.artist());
        case Column::album:
            return QString::fromUtf8(track.album());
        case Column::time:
            return timecode(track.duration());
        }
        return {};
    case Qt::ForegroundRole:
        // The other columns take the muted colour the view reads once per paint.
        if (col == Column::title) {
            return playing_ && track.ref() == *playing_ ? Theme::accent() : Theme::text();
        }
        return {};
    case Qt::TextAlignmentRole:
        return col == Column::time ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::AccessibleTextRole:
        // All four fields are read, the album included, even when the album column is hidden.
        return QStringLiteral("%1, %2, %3, %4")
            .arg(QString::fromUtf8(track.title()), QString::fromUtf8(track.artist()), QString::fromUtf8(track.album()),
                 spokenDuration(track.duration()));
    default:
        return {};
    }
}

} // namespace qf
