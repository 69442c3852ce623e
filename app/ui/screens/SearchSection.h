#pragma once

#include "core/Collection.h"
#include "core/Track.h"

#include <QWidget>

#include <vector>

namespace qf {

class MonoLabel;
class SongTable;
class TileRow;
class UiStore;

// One pane of the search results: its caption with the song count (or that the search runs), a
// row of collection tiles when there are any, and the songs.
class SearchSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumPaneHeight = 160;
    static constexpr int minimumSongRows = 3;

    // `songsName` names the song table to assistive technologies, telling it from the other pane's.
    SearchSection(const QString& title, const QString& songsName, UiStore& store, QWidget* parent = nullptr);

    // "<title> · searching" while pending, else "<title> · <songs>".
    // A search that failed shows no count: it found nothing only in appearance.
    static QString caption(const QString& title, std::size_t songs, bool pending, bool failed = false);

    QSize minimumSizeHint() const override;

    void refresh(const std::vector<Track>& songs, const std::vector<Collection>& collections, bool pending,
                 bool failed = false);

    const MonoLabel& captionLabel() const { return *caption_; }
    const TileRow& tiles() const { return *tiles_; }
    SongTable& table() { return *table_; }

private:
    QString title_;
    MonoLabel* caption_;
    TileRow* tiles_;
    SongTable* table_;
};

} // namespace qf
