#pragma once

#include "tools/fixture-api/AccountState.h"
#include "tools/fixture-api/ApiExchange.h"

#include <span>
#include <string>

namespace qf::fixture {

// /v1/me/... apart from the library: storefront, ratings, recently played and recommendations.
struct AccountRoutes {
    // rest: the path segments after "me".
    static ApiResponse handle(AccountState& state, const ApiRequest& request, std::span<const std::string> rest);
};

} // namespace qf::fixture
