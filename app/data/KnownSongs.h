#pragma once

#include "core/Track.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qf {

// Library songs the app already holds, which a library load hands back in place of the equal ones
// it decodes. A refresh of the library restored from the snapshot then shares the restored tracks
// instead of building a second copy of every song beside them until it replaces them.
class KnownSongs {
public:
    // Shared with their holder rather than copied, which for a whole library takes a while; none
    // lets them go.
    using Songs = std::shared_ptr<const std::vector<Track>>;

    // Any thread: these songs replace the known ones. They are ordered on first use, by the load.
    void set(Songs songs);
    // Any thread: the known song equal to `track` in every field, else `track` itself.
    Track reuse(Track track);

    // The first reuse after a set orders the songs in two steps, apart so that a set can come
    // between them: it takes the songs set (none once taken), then orders them outside the lock
    // and keeps them, unless other songs were set meanwhile.
    struct Taken {
        Songs songs;
        std::uint64_t generation = 0;
    };
    Taken takeUnordered();
    void keepOrdered(Taken taken);

private:
    std::mutex mutex_;
    Songs unordered_;
    std::vector<Track> byID_;      // library songs only, ordered by their library id
    std::uint64_t generation_ = 0; // counts sets: songs replaced while a reuse ordered them stay out
};

} // namespace qf
