#pragma once

#include "platform/musickit/Album.h"
#include "platform/musickit/Artist.h"
#include "platform/musickit/MusicVideo.h"
#include "platform/musickit/Playlist.h"
#include "platform/musickit/Song.h"
#include "platform/musickit/Station.h"

#include <QString>

#include <variant>

namespace qf {

// A resource of a type this player does not use (curators, record labels, ...); lists keep it
// so that callers can skip it and still count it.
struct OtherMusicItem {
    MusicItemID id;
    QString type;

    bool operator==(const OtherMusicItem&) const = default;
};

// Any item of a mixed list: recently played, recommendations, search top results.
using MusicItem = std::variant<Song, Album, Artist, Playlist, Station, MusicVideo, OtherMusicItem>;

// An entry of an album's or a playlist's track list.
using MusicTrack = std::variant<Song, MusicVideo>;

} // namespace qf
