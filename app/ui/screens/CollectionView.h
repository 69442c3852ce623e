#pragma once

#include "core/Collection.h"

#include <QWidget>

class QVBoxLayout;

namespace qf {

class PillButton;
class SkeletonRows;
class SongTable;
class UiStore;

// The page of one album, artist, playlist or station: cover, kind, title and, except for artists,
// "Play" (also Ctrl+Return) and "Shuffle"; then its tracks, or skeleton rows until they arrive.
class CollectionView : public QWidget {
    Q_OBJECT

public:
    CollectionView(UiStore& store, Collection collection, QWidget* parent = nullptr);

    const Collection& collection() const { return collection_; }
    void refresh();

    // Null for an artist.
    PillButton* playButton() const { return play_; }
    PillButton* shuffleButton() const { return shuffle_; }
    // The track list once loaded, else null.
    SongTable* table() const { return table_; }
    SkeletonRows* skeleton() const { return skeleton_; }

private:
    UiStore& store_;
    Collection collection_;
    QVBoxLayout* column_;
    PillButton* play_ = nullptr;
    PillButton* shuffle_ = nullptr;
    SongTable* table_ = nullptr;
    SkeletonRows* skeleton_ = nullptr;
};

} // namespace qf
