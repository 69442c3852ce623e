#pragma once

#include "core/ItemRef.h"
#include "core/Library.h"
#include "core/LibraryTab.h"
#include "core/Shared.h"

#include <QWidget>

#include <optional>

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
    // What the table last showed: the same library and playing track need no look at 20,000 rows.
    std::optional<Shared<Library>> shownLibrary_;
    std::optional<ItemRef> shownPlaying_;
};

} // namespace qf
