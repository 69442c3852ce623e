#pragma once

#include "core/AppState.h"

#include <optional>
#include <string>

namespace qf {

// What a screen says in place when the account cannot give it what it shows: a browser sign-in
// that runs, no access to Apple Music, a library, Home, a collection's songs or a search that
// could not be loaded; and the way on that goes with it.
struct AccountMessage {
    enum class Way { retry, retrying, connect, cancelSignIn };

    std::string text;
    Way way = Way::retry;
    // The sign-in page's address, to open by hand when no browser appeared.
    std::optional<std::string> address;

    bool operator==(const AccountMessage&) const = default;

    // For the library and search screens; none while all is well or not yet known.
    static std::optional<AccountMessage> forLibrary(const AppState& state);
    // For Home: the library's message, else a failed Home load that left nothing to show.
    static std::optional<AccountMessage> forHome(const AppState& state);
    // For a collection's page whose tracks are not in: no access to Apple Music, else a failed
    // load of the tracks.
    static std::optional<AccountMessage> forCollection(const AppState& state, const ItemRef& collection);
    // For the search screen: the library's message, else a failed catalog search.
    static std::optional<AccountMessage> forSearch(const AppState& state);

    static constexpr const char* continueInBrowser = "Continue in your browser…";
};

} // namespace qf
