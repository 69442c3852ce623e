#pragma once

#include "core/SongSort.h"
#include "core/Track.h"

#include <vector>

namespace qf {

// Orders the library's song list by one of the song sort keys. Stable: tracks the key treats as equal
// keep their input order.
struct SongSorter {
    // Takes the list by value so a caller that no longer needs it can move it in.
    static std::vector<Track> sorted(std::vector<Track> tracks, SongSort sort);
};

} // namespace qf
