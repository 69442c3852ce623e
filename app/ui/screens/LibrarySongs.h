#pragma once

#include "core/ItemRef.h"
#include "core/Library.h"
#include "core/Shared.h"
#include "core/SongSort.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace qf {

class CaptionButton;
class MonoLabel;
class PillButton;
class SongTable;
class UiStore;

// The library's Songs tab: "Shuffle", the song count, the four sort keys and the song table.
// Each time it appears it stages the likely shuffle, so shuffling starts at once.
class LibrarySongs : public QWidget {
    Q_OBJECT

public:
    LibrarySongs(UiStore& store, QWidget* parent = nullptr);

    // "<N> songs · sort", the count without grouping.
    static QString countCaption(std::size_t songs);

    void refresh();

    PillButton& shuffle() { return *shuffle_; }
    const MonoLabel& count() const { return *count_; }
    SongTable& table() { return *table_; }
    CaptionButton& sortButton(SongSort sort) { return *sorts_[static_cast<std::size_t>(sort)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    UiStore& store_;
    PillButton* shuffle_;
    MonoLabel* count_;
    std::vector<CaptionButton*> sorts_;
    SongTable* table_;
    // What the tab last showed: the same library, sort and playing track need no look at 20,000 rows.
    std::optional<Shared<Library>> shownLibrary_;
    std::optional<SongSort> shownSort_;
    std::optional<ItemRef> shownPlaying_;
};

} // namespace qf
