/*
 * A heart toggle for the current track. refresh records the track, then derives the filled symbol,
 * the active look and the spoken label from whether the store's loved set holds the track's ref. A
 * click on a track that is not loved sends SetLoved; a click on a loved one builds a PlaylistMenu
 * with a trailing unlove item on first use, then pops it up at the cursor. Both menu callbacks
 * read track_ only when chosen, so refresh must keep track_ current.
 */
#include "app/ui/transport/HeartButton.h"

#include "app/ui/frame/UiStore.h"
#include "app/ui/tables/ActionMenuItem.h"
#include "app/ui/tables/PlaylistMenu.h"

#include <QCursor>
#include <QMenu>

namespace qf {

HeartButton::HeartButton(UiStore& store, QWidget* parent)
    : IconButton(QStringLiteral("heart"), 16, parent), store_(store)
{
    setObjectName(QStringLiteral("heart"));
    setAccessibleName(QStringLiteral("Love"));
    connect(this, &QAbstractButton::clicked, this, &HeartButton::clicked);
}

HeartButton::~HeartButton() = default;

QMenu* HeartButton::menu() const
{
    return playlists_ ? &playlists_->menu() : nullptr;
}

bool HeartButton::isLoved() const
{
    // False without a track; otherwise the store's loved set is consulted each time, so the answer
    // follows the store's latest state rather than a cached flag.
    return track_ && store_.state().loved.count(track_->ref()) != 0;
}

void HeartButton::refresh(const Track& track)
{
    if (!track_ || !(*track_ == track)) {
        track_ = track;
    }
    const bool loved = isLoved();
    setActive(loved);
    setSymbol(loved ? QStringLiteral("heart.fill") : QStringLiteral("heart"));
    const QString label = loved ? QStringLiteral("Loved. Add to playlist") : QStringLiteral("Love");
    // The name is set only when it changes, so an unchanged label is not set again on every
    // refresh.
    if (accessibleName() != label) {
        setAccessibleName(label);
    }
}

void HeartButton::clicked()
{
    if (!track_) {
        return;
    }
    if (!isLoved()) {
        store_.send(Action::SetLoved{*track_, true});
        return;
    }
    // Built on the first click on a loved heart and kept; later clicks pop up the same menu and
    // item.
    if (!playlists_) {
        // Both act on the track the button shows when an item is chosen, which may have moved on
        // since the menu was made.
        playlists_ = std::make_unique<PlaylistMenu>(
            store_, [this] { return track_ ? std::vector<Track>{*track_} : std::vector<Track>(); }, this);
        unlove_ = new ActionMenuItem(
            QStringLiteral("Remove from Loved"),
            [this] {
                if (track_) {
                    store_.send(Action::SetLoved{*track_, false});
                }
            },
            this);
        // The unlove item follows the playlist entries; it is parented to the button, which owns
        // it.
        playlists_->trailing = [this] { return std::vector<QAction*>{unlove_}; };
    }
    playlists_->menu().popup(QCursor::pos());
}

} // namespace qf
