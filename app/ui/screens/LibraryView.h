#pragma once

#include "app/ui/screens/SongListModel.h"
#include "core/LibraryTab.h"

#include <QWidget>

class QListView;

namespace qf {

class MonoLabel;
class UiStore;

// The library: its title, the number of songs and the songs, which play from the one activated.
class LibraryView : public QWidget {
    Q_OBJECT

public:
    LibraryView(UiStore& store, LibraryTab tab, QWidget* parent = nullptr);

    LibraryTab tab() const { return tab_; }
    void setTab(LibraryTab tab);
    void refresh();

private:
    void play(const QModelIndex& index);

    UiStore& store_;
    LibraryTab tab_;
    SongListModel model_;
    MonoLabel* count_;
    QListView* list_;
};

} // namespace qf
