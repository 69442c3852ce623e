/*
 * Builds test values: library and local tracks whose artist and album text come from the title,
 * numbered runs of library songs, and queue entries with a random id.
 */
#pragma once

#include "core/QueueEntry.h"
#include "core/RandomEngine.h"
#include "core/Track.h"
#include "core/Url.h"

#include <string>
#include <vector>

namespace qf::test {

// A library song whose title, id and artist derive from a tag.
inline Track song(const std::string& title, const std::string& id = {})
{
    // With no id the title serves as the library id, so two untagged songs of one title share an
    // id.
    return Track(ItemRef::library(id.empty() ? title : id), title, "Artist of " + title, "Album of " + title, 185);
}

inline Track localSong(const std::string& title)
{
    return Track(ItemRef::local(Url::fromLocalPath("/music/" + title + ".mp3")), title, "Local Artist", "Local Album",
                 95);
}

// Titles run "Song 0" up to "Song count-1"; a count of zero or less gives an empty list.
inline std::vector<Track> songs(int count)
{
    std::vector<Track> result;
    for (int i = 0; i < count; ++i)
        result.push_back(song("Song " + std::to_string(i)));
    return result;
}

inline QueueEntry queueEntry(const std::string& title, bool isUserQueued, RandomEngine& random)
{
    return QueueEntry{Uuid::random(random), song(title), isUserQueued};
}

} // namespace qf::test
