/*
 * Checks the queue after the current entry against what the queue self-test expects, and formats
 * what a failed run saw into a note. Each verdict is a static function over a vector of QueueEntry
 * that reads only entries' tracks, ids and isUserQueued flags (user-queued meaning Playing next),
 * so calls need no order and keep no state.
 */
#include "app/diagnostics/QueueVerdicts.h"

#include <algorithm>

namespace qf {

bool QueueVerdicts::holdsInOrder(const UpNext& upNext, const std::vector<Track>& songs)
{
    // A queue shorter than the list cannot start with it, and this test also keeps upNext[place]
    // in range below.
    if (upNext.size() < songs.size()) {
        return false;
    }
    for (std::size_t place = 0; place < songs.size(); ++place) {
        // Position matters: songs {A, B} fail against A, C, B, and so does an A that was not
        // user-queued.
        if (upNext[place].track != songs[place] || !upNext[place].isUserQueued) {
            return false;
        }
    }
    return true;
}

bool QueueVerdicts::nextUpAt(const UpNext& upNext, std::size_t place, const Track& song)
{
    // The bounds test comes first, so a place past the end gives false instead of reading past the
    // vector.
    return place < upNext.size() && upNext[place].track == song && !upNext[place].isUserQueued;
}

bool QueueVerdicts::playerMatches(const UpNext& upNext, const std::vector<QString>& queuedTitles)
{
    // At most five entries are compared: with 8 entries the player needs at least 5 titles, with 2
    // entries 2, and an empty queue passes with any titles.
    const std::size_t count = std::min<std::size_t>(upNext.size(), 5);
    if (queuedTitles.size() < count) {
        return false;
    }
    for (std::size_t place = 0; place < count; ++place) {
        // Compared by title text only, so two different tracks with equal titles match.
        if (queuedTitles[place] != QString::fromUtf8(upNext[place].track.title())) {
            return false;
        }
    }
    return true;
}

bool QueueVerdicts::joinedPlayingNextAtTop(const UpNext& upNext, const Uuid& id)
{
    return !upNext.empty() && upNext.front().id == id && upNext.front().isUserQueued;
}

bool QueueVerdicts::joinedNextUpAtEnd(const UpNext& upNext, const Uuid& id)
{
    return !upNext.empty() && upNext.back().id == id && !upNext.back().isUserQueued;
}

bool QueueVerdicts::playingNextAbove(const UpNext& upNext)
{
    // find_if yields the first entry that is not user-queued, or end; none_of over the rest then
    // rejects any user-queued entry after it, and an empty range holds.
    const auto firstNextUp =
        std::find_if(upNext.begin(), upNext.end(), [](const QueueEntry& entry) { return !entry.isUserQueued; });
    return std::none_of(firstNextUp, upNext.end(), [](const QueueEntry& entry) { return entry.isUserQueued; });
}

bool QueueVerdicts::removed(const UpNext& upNext, const Uuid& id)
{
    // True for an empty queue; false while any entry, at any place, still has the id.
    return std::none_of(upNext.begin(), upNext.end(), [&id](const QueueEntry& entry) { return entry.id == id; });
}

bool QueueVerdicts::tableShows(int rows, const UpNext& upNext)
{
    // Two extra rows for the headers: 3 entries need exactly 5 rows.
    return rows == static_cast<int>(upNext.size()) + 2;
}

std::string QueueVerdicts::seen(const PlaybackState& playback, const std::vector<QString>& queuedTitles)
{
    std::string text = playback.current ? std::string(playback.current->title()) : std::string("nothing");
    text += " " + std::string(rawValue(playback.status)) + "; up next:";
    for (const QueueEntry& entry : playback.upNext) {
        // Each title is followed by a comma and starred when user-queued, e.g. " A*, B,".
        text += " " + std::string(entry.track.title()) + (entry.isUserQueued ? "*" : "") + ",";
    }
    text += " end; the player's queue:";
    for (const QString& title : queuedTitles) {
        text += " " + title.toStdString() + ",";
    }
    return text + " end";
}

} // namespace qf
