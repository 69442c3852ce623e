#pragma once

#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicItem.h"

#include <vector>

namespace qf {

// Completions of a search term with the catalog's top results for it.
struct MusicCatalogSearchSuggestionsRequest {
    struct Suggestion {
        QString searchTerm;
        QString displayTerm;

        bool operator==(const Suggestion&) const = default;
    };

    struct Response {
        std::vector<Suggestion> suggestions;
        // Songs, albums, artists and playlists, mixed in the server's order; other kinds stay as
        // they came so that callers can skip them.
        std::vector<MusicItem> topResults;

        bool operator==(const Response&) const = default;
    };

    QString term;
    // The web API allows 1 to 10.
    int limit = 5;

    QCoro::Task<Response> response(MusicAPIClient& client) const;
};

} // namespace qf
