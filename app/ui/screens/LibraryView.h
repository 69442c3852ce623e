#pragma once

#include "core/LibraryTab.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace qf {

class AccountNotice;
class CaptionButton;
class LibrarySongs;
class TileGrid;
class UiStore;

// The library: its title and four tabs, a message in place when the library could not be loaded or
// Apple Music is not connected, then the songs with their sort keys or a grid of the albums,
// artists or playlists.
class LibraryView : public QWidget {
    Q_OBJECT

public:
    LibraryView(UiStore& store, LibraryTab tab, QWidget* parent = nullptr);

    LibraryTab tab() const { return tab_; }
    void setTab(LibraryTab tab);
    void refresh();

    CaptionButton& tabButton(LibraryTab tab) { return *tabs_[static_cast<std::size_t>(tab)]; }
    // The content of the current tab: the songs on the Songs tab, otherwise the grid.
    LibrarySongs* songs() const { return songs_; }
    TileGrid* grid() const { return grid_; }
    // Why the library could not be loaded or there is no access, with the way on.
    AccountNotice& accountNotice() { return *accountNotice_; }

private:
    void showContent();

    UiStore& store_;
    LibraryTab tab_;
    QVBoxLayout* column_;
    std::vector<CaptionButton*> tabs_;
    AccountNotice* accountNotice_;
    LibrarySongs* songs_ = nullptr;
    TileGrid* grid_ = nullptr;
};

} // namespace qf
