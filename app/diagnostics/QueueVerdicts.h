#pragma once

#include "core/PlaybackState.h"
#include "core/QueueEntry.h"
#include "core/Track.h"

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace qf {

// The judgements of the queue self-test, each over what the run sees when it checks: the state's
// queue after the current entry, the music player's queued titles or the queue table's
// row count.
struct QueueVerdicts {
    using UpNext = std::vector<QueueEntry>;

    // The queue starts with these songs in this order, each in Playing next.
    static bool holdsInOrder(const UpNext& upNext, const std::vector<Track>& songs);
    // The entry at that place is that song, in Next up.
    static bool nextUpAt(const UpNext& upNext, std::size_t place, const Track& song);
    // The player's queue after its current entry starts with the titles of the queue's first (up
    // to five) entries.
    static bool playerMatches(const UpNext& upNext, const std::vector<QString>& queuedTitles);
    // The entry is first and in Playing next.
    static bool joinedPlayingNextAtTop(const UpNext& upNext, const Uuid& id);
    // The entry is last and in Next up.
    static bool joinedNextUpAtEnd(const UpNext& upNext, const Uuid& id);
    // No Playing next entry comes after a Next up one.
    static bool playingNextAbove(const UpNext& upNext);
    static bool removed(const UpNext& upNext, const Uuid& id);
    // The queue table has a row for every entry and one for each of its two headers.
    static bool tableShows(int rows, const UpNext& upNext);

    // What a failed check saw, for its note: the current song and its status, then the titles of
    // the queue after it, a user-queued one marked with an asterisk, and the player's queued titles.
    static std::string seen(const PlaybackState& playback, const std::vector<QString>& queuedTitles);
};

} // namespace qf
