/*
 * Helpers that build tracks and queue entries for the queue tests and turn the results back into
 * short lists that are easy to compare. Each track's tag serves as both its catalog id and its
 * title. describe and titles therefore let a test compare a queue against plain strings, with
 * user-queued entries marked "(U)". ids captures entry identities, so a test can check which
 * entries survive an operation and which are new. Entries take their ids from a RandomEngine the
 * caller passes in, so a seeded engine yields repeatable ids.
 */
#pragma once

#include "core/PlaybackState.h"
#include "core/QueueEntry.h"
#include "core/RandomEngine.h"
#include "core/Track.h"

#include <string>
#include <vector>

namespace qf::testing {

// Tracks named by a short tag ("t0", "u1" ...), which is also their catalog id and title.
inline Track track(const std::string& tag, double duration = 200)
{
    return Track(ItemRef::catalog(tag), tag, "Artist", "Album", duration);
}

inline std::vector<Track> tracks(std::initializer_list<const char*> tags)
{
    std::vector<Track> result;
    for (const char* tag : tags) {
        result.push_back(track(tag));
    }
    return result;
}

// Produces tracks t0 up to t(count−1); a count of zero or below gives an empty list.
inline std::vector<Track> numberedTracks(int count)
{
    std::vector<Track> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(track("t" + std::to_string(i)));
    }
    return result;
}

// Draws a fresh id from the caller's engine, so two calls with the same tag still give distinct
// entries.
inline QueueEntry entry(const std::string& tag, bool isUserQueued, RandomEngine& random)
{
    return QueueEntry{Uuid::random(random), track(tag), isUserQueued};
}

// The titles of the entries' tracks, with "(U)" after user-queued ones.
inline std::vector<std::string> describe(const std::vector<QueueEntry>& entries)
{
    std::vector<std::string> result;
    for (const QueueEntry& e : entries) {
        result.push_back(std::string(e.track.title()) + (e.isUserQueued ? "(U)" : ""));
    }
    return result;
}

inline std::vector<std::string> titles(const std::vector<Track>& list)
{
    std::vector<std::string> result;
    for (const Track& t : list) {
        result.emplace_back(t.title());
    }
    return result;
}

inline std::vector<Uuid> ids(const std::vector<QueueEntry>& entries)
{
    std::vector<Uuid> result;
    for (const QueueEntry& e : entries) {
        result.push_back(e.id);
    }
    return result;
}

} // namespace qf::testing
