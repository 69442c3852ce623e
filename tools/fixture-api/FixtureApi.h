#pragma once

#include "tools/fixture-api/AccountState.h"
#include "tools/fixture-api/ApiExchange.h"

#include <memory>
#include <string>

namespace qf::fixture {

// Answers the web API's paths for one demo account, plus its artwork and preview files.
// Every path under /v1/ needs the developer token, and /v1/me/ the music user token too;
// safe to call from several threads at once.
class FixtureApi {
public:
    struct Tokens {
        std::string developer;
        std::string user;
    };

    // origin: "http://host:port", the base of the artwork and preview URLs in replies;
    // playlistListingLag: see AccountState.
    FixtureApi(DemoAccount account, Tokens tokens, std::string origin, std::size_t playlistListingLag = 0);

    ApiResponse handle(const ApiRequest& request);

private:
    ApiResponse route(const ApiRequest& request);
    ApiResponse media(const ApiRequest& request, const std::vector<std::string>& segments);
    bool authorized(const ApiRequest& request, bool needsUser) const;

    std::unique_ptr<AccountState> state;
    Tokens tokens;
};

} // namespace qf::fixture
