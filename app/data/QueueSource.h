#pragma once

#include "platform/musickit/Album.h"
#include "platform/musickit/Playlist.h"
#include "platform/musickit/Station.h"

#include <variant>

namespace qf {

// The one MusicKit container from which the MusicKit engine queues a whole collection: an album,
// a playlist or a station.
using QueueSource = std::variant<Album, Playlist, Station>;

} // namespace qf
