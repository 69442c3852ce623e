/*
 * Builds the library's Songs tab: a Shuffle pill, the count caption, one caption button per sort
 * key and the song table. refresh skips all work when the library object, the sort and the playing
 * track match what it last showed. Otherwise it refills the table and count, enables Shuffle only
 * for a non-empty library and colours the current sort. sortButton indexes sorts_ by the enum's
 * value, and that index holds only while allSongSorts lists the sorts in that order.
 */
#include "app/ui/screens/LibrarySongs.h"

#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/screens/CaptionButton.h"
#include "app/ui/tables/SongTable.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace qf {

namespace {

QString sortWord(SongSort sort)
{
    // Date added gets two words; every other sort shows its raw value.
    return sort == SongSort::dateAdded ? QStringLiteral("date added") : QString::fromUtf8(rawValue(sort));
}

} // namespace

QString LibrarySongs::countCaption(std::size_t songs)
{
    // No grouping: 20000 gives "20000 songs · sort".
    return QString::number(static_cast<qulonglong>(songs)) + QStringLiteral(" songs \u00b7 sort");
}

LibrarySongs::LibrarySongs(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), shuffle_(new PillButton(QStringLiteral("Shuffle"), this)),
      count_(new MonoLabel(QString(), 10, Theme::muted(), this)), table_(new SongTable(store, true, this))
{
    shuffle_->setObjectName(QStringLiteral("shuffle-library"));
    connect(shuffle_, &PillButton::clicked, this, [this] { store_.shuffleLibrary(); });

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(24, 0, 24, 0);
    bar->setSpacing(12);
    bar->addWidget(shuffle_, 0, Qt::AlignVCenter);
    bar->addWidget(count_, 0, Qt::AlignVCenter);
    // The sort captions keep 12 apart from the count and one another, their padding for the focus
    // ring included.
    auto* sortRow = new QHBoxLayout();
    // The negative margin pulls the first caption back by its padding. With spacing 12 − 8 = 4
    // plus 4 of padding on each side, the captions' texts sit 12 apart.
    sortRow->setContentsMargins(-CaptionButton::horizontalPadding, 0, 0, 0);
    sortRow->setSpacing(12 - 2 * CaptionButton::horizontalPadding);
    bar->addLayout(sortRow);
    for (const SongSort sort : allSongSorts) {
        auto* button = new CaptionButton(sortWord(sort), 10, this);
        button->setObjectName(QStringLiteral("sort-") + QString::fromUtf8(rawValue(sort)));
        button->setAccessibleName(QStringLiteral("Sort by ") + sortWord(sort));
        // The click only sends SortSongs; the colours change on the refresh that follows.
        connect(button, &CaptionButton::clicked, this, [this, sort] { store_.send(Action::SortSongs{sort}); });
        sortRow->addWidget(button, 0, Qt::AlignVCenter);
        sorts_.push_back(button);
    }
    bar->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(bar);
    column->addWidget(table_, 1);
    refresh();
}

void LibrarySongs::refresh()
{
    const AppState& state = store_.state();
    const auto& current = state.playback.current;
    std::optional<ItemRef> playing = current ? std::optional<ItemRef>(current->ref()) : std::nullopt;
    // Compares the address of the shared library, not its contents, so only the very same object
    // is skipped. A change of playing track also forces a refill.
    if (shownLibrary_ && &**shownLibrary_ == &*state.library && shownSort_ == state.songSort &&
        shownPlaying_ == playing)
        return;
    shownLibrary_ = state.library;
    shownSort_ = state.songSort;
    shownPlaying_ = std::move(playing);
    const std::vector<Track>& songs = state.library->songs;
    // No collection is passed, because these songs are the library's own.
    table_->refresh(songs, std::nullopt);
    count_->setCaption(countCaption(songs.size()));
    // An empty library has nothing to shuffle.
    shuffle_->setEnabled(!songs.empty());
    for (const SongSort sort : allSongSorts)
        sortButton(sort).setColor(sort == state.songSort ? Theme::accent() : Theme::muted());
}

void LibrarySongs::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the application makes itself stage the shuffle, not spontaneous ones that come
    // from the window system.
    if (!event->spontaneous())
        store_.stageLikely({}, 0, true);
}

} // namespace qf
