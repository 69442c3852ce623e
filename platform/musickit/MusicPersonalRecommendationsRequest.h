#pragma once

#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicItem.h"

#include <vector>

namespace qf {

// The account's personal recommendations: groups ("Made for You", ...) of albums, playlists and
// stations.
struct MusicPersonalRecommendationsRequest {
    struct Recommendation {
        QString id;
        QString title;
        std::vector<MusicItem> items;

        bool operator==(const Recommendation&) const = default;
    };

    QCoro::Task<std::vector<Recommendation>> response(MusicAPIClient& client) const;
};

} // namespace qf
