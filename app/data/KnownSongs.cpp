#include "app/data/KnownSongs.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace qf {
namespace {

std::string_view idOf(const Track& track)
{
    const LibraryID* id = track.ref().libraryID();
    return id != nullptr ? std::string_view(id->raw()) : std::string_view();
}

} // namespace

void KnownSongs::set(Songs songs)
{
    std::vector<Track> previous;
    {
        const std::lock_guard lock(mutex_);
        previous = std::exchange(byID_, {});
        unordered_ = std::move(songs);
        ++generation_;
    }
    // The tracks let go here may be the last holders of a whole library: not under the lock.
    previous.clear();
}

KnownSongs::Taken KnownSongs::takeUnordered()
{
    const std::lock_guard lock(mutex_);
    return {std::exchange(unordered_, nullptr), generation_};
}

void KnownSongs::keepOrdered(Taken taken)
{
    if (!taken.songs) {
        return;
    }
    // Copied and ordered outside the lock, so a thread setting new songs meanwhile never waits for it.
    std::vector<Track> fresh;
    std::copy_if(taken.songs->begin(), taken.songs->end(), std::back_inserter(fresh),
                 [](const Track& song) { return song.ref().isLibrary(); });
    taken.songs.reset();
    std::sort(fresh.begin(), fresh.end(), [](const Track& a, const Track& b) { return idOf(a) < idOf(b); });
    const std::lock_guard lock(mutex_);
    if (taken.generation == generation_) {
        byID_ = std::move(fresh);
    }
}

Track KnownSongs::reuse(Track track)
{
    keepOrdered(takeUnordered());
    const std::lock_guard lock(mutex_);
    const std::string_view id = idOf(track);
    const auto found = std::lower_bound(byID_.begin(), byID_.end(), id,
                                        [](const Track& song, std::string_view wanted) { return idOf(song) < wanted; });
    if (!id.empty() && found != byID_.end() && idOf(*found) == id && *found == track) {
        return *found;
    }
    return track;
}

} // namespace qf
