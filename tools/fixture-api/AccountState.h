#pragma once

#include "tools/fixture-api/CatalogSearch.h"
#include "tools/fixture-api/ResourceJson.h"
#include "tools/fixture-api/account/DemoAccount.h"

#include <atomic>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::fixture {

// The account as the server holds it: the generated account with the writes made since start,
// the loves, and what is derived from them. Readers take `mutex` shared, writers exclusively.
struct AccountState {
    AccountState(DemoAccount generated, std::string origin);
    AccountState(const AccountState&) = delete;
    AccountState& operator=(const AccountState&) = delete;

    DemoAccount account;
    ResourceJson json;
    CatalogSearch search;
    std::string origin;
    // Rating values keyed by "<type>/<id>"; a library song's rating is kept under its catalog song.
    std::unordered_map<std::string, int> ratings;
    // The listing of the library's playlists lags the writes, as the service's library view does:
    // a playlist created here is left out of the next `playlistListingLag` listings (each page
    // request counts as one).
    std::size_t playlistListingLag = 0;
    std::atomic<std::size_t> playlistListings{0};
    // For each playlist created here, in order: the last listing that leaves it out.
    std::vector<std::size_t> createdPlaylistHiddenThrough;
    std::size_t generatedPlaylists = 0;
    std::shared_mutex mutex;
};

} // namespace qf::fixture
