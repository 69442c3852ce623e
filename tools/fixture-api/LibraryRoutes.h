#pragma once

#include "tools/fixture-api/AccountState.h"
#include "tools/fixture-api/ApiExchange.h"

#include <span>
#include <string>

namespace qf::fixture {

// /v1/me/library/...: the library's songs, albums, artists and playlists with their
// relationships, and the playlist writes (create, add tracks).
struct LibraryRoutes {
    static constexpr std::size_t maxIds = 300;

    // rest: the path segments after "library".
    static ApiResponse handle(AccountState& state, const ApiRequest& request, std::span<const std::string> rest);
};

} // namespace qf::fixture
