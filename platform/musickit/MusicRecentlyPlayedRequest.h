#pragma once

#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicItem.h"

#include <optional>
#include <vector>

namespace qf {

// The albums, playlists and stations the account played last, newest first.
struct MusicRecentlyPlayedRequest {
    // The web API gives at most 10 a page, so this reads pages until it has this many.
    static constexpr int defaultLimit = 25;
    static constexpr int pageSize = 10;
    // Only the kinds this request is for, so other kinds do not take up the limit.
    static constexpr const char* types = "albums,library-albums,playlists,library-playlists,stations";

    std::optional<int> limit;

    QCoro::Task<std::vector<MusicItem>> response(MusicAPIClient& client) const;
};

} // namespace qf
