#pragma once

#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicItem.h"

#include <vector>

namespace qf {

// A catalog search for songs, albums, artists and playlists in the account's storefront.
struct MusicCatalogSearchRequest {
    struct Response {
        std::vector<Song> songs;
        std::vector<Album> albums;
        std::vector<Artist> artists;
        std::vector<Playlist> playlists;

        bool operator==(const Response&) const = default;
    };

    QString term;
    // Results per type; the web API allows 1 to 25.
    int limit = 10;

    QCoro::Task<Response> response(MusicAPIClient& client) const;
};

} // namespace qf
