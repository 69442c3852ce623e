#pragma once

#include "core/LibraryTab.h"

#include <QWidget>

namespace qf {

class MonoLabel;
class SongTable;
class UiStore;

// The library: its title, the number of songs and the song table.
class LibraryView : public QWidget {
    Q_OBJECT

public:
    LibraryView(UiStore& store, LibraryTab tab, QWidget* parent = nullptr);

    LibraryTab tab() const { return tab_; }
    void setTab(LibraryTab tab);
    void refresh();

private:
    UiStore& store_;
    LibraryTab tab_;
    MonoLabel* count_;
    SongTable* songs_;
};

} // namespace qf
