#pragma once

#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicItem.h"

#include <vector>

namespace qf {

// The related items the player reads, every page of them. A library item reads its library
// relationship, a catalog item the catalog's; a relationship the server does not have (404) is
// empty.
struct MusicRelationships {
    static QCoro::Task<std::vector<Album>> albums(MusicAPIClient& client, Song song);
    static QCoro::Task<std::vector<Artist>> artists(MusicAPIClient& client, Song song);
    static QCoro::Task<std::vector<MusicTrack>> tracks(MusicAPIClient& client, Album album);
    static QCoro::Task<std::vector<MusicTrack>> tracks(MusicAPIClient& client, Playlist playlist);
    // The catalog's top songs; a library artist reads those of its catalog artist.
    static QCoro::Task<std::vector<Song>> topSongs(MusicAPIClient& client, Artist artist);
};

} // namespace qf
