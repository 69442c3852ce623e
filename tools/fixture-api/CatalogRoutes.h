#pragma once

#include "tools/fixture-api/AccountState.h"
#include "tools/fixture-api/ApiExchange.h"

#include <span>
#include <string>

namespace qf::fixture {

// /v1/catalog/{storefront}/...: catalog songs, albums, artists, playlists and stations with their
// relationships, search and search suggestions.
struct CatalogRoutes {
    static constexpr std::size_t maxIds = 300;
    static constexpr std::size_t maxSearchLimit = 25;
    static constexpr std::size_t maxSuggestionLimit = 10;

    // rest: the path segments after the storefront.
    static ApiResponse handle(AccountState& state, const ApiRequest& request, std::span<const std::string> rest);
};

} // namespace qf::fixture
