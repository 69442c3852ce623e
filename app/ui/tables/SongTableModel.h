#pragma once

#include "core/ItemRef.h"
#include "core/Track.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace qf {

// The song table's rows: one track per row in the columns title, artist, album (optional) and
// time. The title of the playing track reads in the accent colour.
class SongTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Column { title, artist, album, time };

    explicit SongTableModel(bool showsAlbum, QObject* parent = nullptr);

    const std::vector<Track>& tracks() const { return tracks_; }
    const std::optional<ItemRef>& playing() const { return playing_; }
    Column column(int section) const;

    // A new list reloads every row; the playing track is taken along.
    void reload(std::vector<Track> tracks, std::optional<ItemRef> playing);
    // Repaints only the title cells of the old and the new playing track, every row of each.
    void setPlaying(std::optional<ItemRef> playing);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    bool showsAlbum_;
    std::vector<Track> tracks_;
    std::optional<ItemRef> playing_;
};

} // namespace qf
