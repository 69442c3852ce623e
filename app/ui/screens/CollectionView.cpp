/*
 * Builds the page of one collection: artwork, kind, title and, for anything but an artist, Play
 * and Shuffle pills, with a hidden empty text beneath. refresh decides what follows the header
 * from the store's state. It shows an AccountNotice, created on the first message and kept
 * afterwards, skeleton rows while the collection has no entry in the track cache, or a SongTable
 * fed the cached tracks. column_ ends in a stretch, and addRows and the message branch move the
 * stretch factor between the rows and that stretch.
 */
#include "app/ui/screens/CollectionView.h"

#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/SkeletonRows.h"
#include "app/ui/tables/SongTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace qf {

CollectionView::CollectionView(UiStore& store, Collection collection, QWidget* parent)
    : QWidget(parent), store_(store), collection_(std::move(collection)), column_(new QVBoxLayout(this))
{
    auto* details = new QVBoxLayout();
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(6);
    details->addStretch(1);
    details->addWidget(new MonoLabel(QString::fromUtf8(rawValue(collection_.kind())), 10, Theme::muted(), this));
    details->addWidget(
        new ScreenTitle(QString::fromUtf8(collection_.title()), QString::fromStdString(collection_.subtitle()), this));
    if (collection_.kind() != ItemKind::artist) {
        play_ = new PillButton(QStringLiteral("Play"), this);
        shuffle_ = new PillButton(QStringLiteral("Shuffle"), this);
        // Play sends the stored collection with false, Shuffle with true.
        connect(play_, &PillButton::clicked, this, [this] { store_.send(Action::PlayCollection{collection_, false}); });
        connect(shuffle_, &PillButton::clicked, this, [this] {
            store_.send(Action::PlayCollection{collection_, true});
        });
        auto* playShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
        connect(playShortcut, &QShortcut::activated, play_, &PillButton::click);
        auto* pills = new QHBoxLayout();
        pills->setContentsMargins(0, 6, 0, 0);
        pills->setSpacing(12);
        pills->addWidget(play_);
        pills->addWidget(shuffle_);
        pills->addStretch(1);
        details->addLayout(pills);
    }

    auto* header = new QHBoxLayout();
    header->setContentsMargins(24, 24, 24, 0);
    header->setSpacing(24);
    header->addWidget(new ArtworkView(collection_.artwork(), 160, false, this), 0, Qt::AlignBottom);
    header->addLayout(details, 1);

    // Uses the kind's raw value as the noun, the same word the caption above the title shows.
    empty_ = new QLabel(QStringLiteral("This %1 is empty.").arg(QString::fromUtf8(rawValue(collection_.kind()))), this);
    empty_->setObjectName(QStringLiteral("collection-empty"));
    empty_->setFont(Theme::Fonts::system(14));
    empty_->setContentsMargins(24, 0, 24, 0);
    QPalette palette = empty_->palette();
    palette.setColor(QPalette::WindowText, Theme::muted());
    empty_->setPalette(palette);
    empty_->hide();

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(24);
    column_->addLayout(header);
    column_->addWidget(empty_);
    // Without rows below it the page's content keeps to the top, as it does above a table.
    column_->addStretch(1);
    // The page shows the current state from its creation, not only after the next store change.
    refresh();
}

void CollectionView::refresh()
{
    const std::optional<AccountMessage> message = AccountMessage::forCollection(store_.state(), collection_.ref());
    // The notice is created lazily and inserted at index 1, just under the header layout. Once
    // made it stays, and a later refresh without a message hides it through setMessage.
    if (message && !notice_) {
        notice_ = new AccountNotice(store_, this);
        column_->insertWidget(1, notice_);
    }
    if (notice_) {
        notice_->setMessage(message);
    }
    const AppState::CollectionTracks& cached = *store_.state().collectionTracks;
    const auto tracks = cached.find(collection_.ref());
    // Only a cached entry with no tracks counts as empty; a missing entry means the tracks are not
    // in yet.
    const bool empty = tracks != cached.end() && tracks->second.empty();
    empty_->setVisible(empty);
    // An empty collection, or one whose songs could not be loaded, has nothing to play.
    for (PillButton* button : {play_, shuffle_}) {
        if (button) {
            // Both pills are disabled when the collection is empty or a message is shown.
            button->setEnabled(!empty && !message);
        }
    }
    if (message) {
        // What failed is said in place of the rows that would have shown the songs, at the top.
        delete skeleton_;
        skeleton_ = nullptr;
        // The last item is the closing stretch; giving it factor 1 holds the header and notice at
        // the top.
        column_->setStretch(column_->count() - 1, 1);
        return;
    }
    // No cache entry yet: skeleton rows replace any table, and they are made only once across
    // refreshes.
    if (tracks == cached.end()) {
        if (!skeleton_) {
            delete table_;
            table_ = nullptr;
            skeleton_ = new SkeletonRows(this);
            addRows(skeleton_);
        }
        return;
    }
    // The table is made once, when the tracks first arrive, and replaces the skeleton.
    if (!table_) {
        delete skeleton_;
        skeleton_ = nullptr;
        table_ = new SongTable(store_, collection_.kind() != ItemKind::album, this);
        addRows(table_);
    }
    // Each refresh hands the table the current cached tracks.
    table_->refresh(tracks->second, collection_);
}

void CollectionView::addRows(QWidget* rows)
{
    // Above the closing stretch, which then leaves the rows all the height below the header.
    column_->insertWidget(column_->count() - 1, rows, 1);
    column_->setStretch(column_->count() - 1, 0);
}

} // namespace qf
