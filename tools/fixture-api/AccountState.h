#pragma once

#include "tools/fixture-api/CatalogSearch.h"
#include "tools/fixture-api/ResourceJson.h"
#include "tools/fixture-api/account/DemoAccount.h"

#include <shared_mutex>
#include <string>
#include <unordered_map>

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
    std::shared_mutex mutex;
};

} // namespace qf::fixture
