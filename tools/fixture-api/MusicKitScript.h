#pragma once

#include "tools/fixture-api/ApiExchange.h"

#include <string>

namespace qf::fixture {

// A stand-in for MusicKit JS at /musickit/v3/musickit.js, for the browser sign-in: it defines
// MusicKit.configure(...), whose instance's authorize() resolves to the account's music user token
// when it was configured with the account's developer token (and rejects otherwise, as when the
// user closes Apple's sign-in window), then announces itself with the "musickitloaded" event.
// Once configured it presses the page's button "signin", as the user would.
// With ?authorize=reject, authorize() always rejects.
struct MusicKitScript {
    static constexpr const char* path = "/musickit/v3/musickit.js";

    static ApiResponse handle(const ApiRequest& request, const std::string& developerToken,
                              const std::string& userToken);
};

} // namespace qf::fixture
