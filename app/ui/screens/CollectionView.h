#pragma once

#include "core/Collection.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace qf {

class AccountNotice;
class PillButton;
class SkeletonRows;
class SongTable;
class UiStore;

// The page of one album, artist, playlist or station: cover, kind, title and, except for artists,
// "Play" (also Ctrl+Return) and "Shuffle"; then its tracks, skeleton rows until they arrive, why
// they could not be loaded with its way on, or that it is empty.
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
    // Says why the songs are not there, with its way on; null until something failed, then
    // hidden while nothing does.
    AccountNotice* notice() const { return notice_; }
    // Shown once the collection turned out to hold no songs.
    QLabel* emptyText() const { return empty_; }

private:
    void addRows(QWidget* rows);

    UiStore& store_;
    Collection collection_;
    QVBoxLayout* column_;
    PillButton* play_ = nullptr;
    PillButton* shuffle_ = nullptr;
    SongTable* table_ = nullptr;
    SkeletonRows* skeleton_ = nullptr;
    AccountNotice* notice_ = nullptr;
    QLabel* empty_ = nullptr;
};

} // namespace qf
