#pragma once

#include "core/Collection.h"

#include <QWidget>

namespace qf {

class UiStore;

// The page of one album, artist, playlist or station.
class CollectionView : public QWidget {
    Q_OBJECT

public:
    CollectionView(UiStore& store, Collection collection, QWidget* parent = nullptr);

    const Collection& collection() const { return collection_; }
    void refresh();

private:
    UiStore& store_;
    Collection collection_;
};

} // namespace qf
