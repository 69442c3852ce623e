/*
 * Chooses the message a screen shows instead of or above its content, with the way its button
 * acts, from the AppState alone; `std::nullopt` means no message. Access problems are checked
 * first: a sign-in in progress, then an unusable status. `forLibrary` adds library load failures
 * once authorized, and `forHome` and `forSearch` add their own failures only when `forLibrary` has
 * none. `forCollection` returns nothing as soon as that collection's tracks are known.
 */
#include "app/ui/screens/AccountMessage.h"

#include "core/AccountReducer.h"

namespace qf {

namespace {

// While the load is still running, the button shows retrying instead of retry.
AccountMessage::Way retryWay(const LoadStatus& load)
{
    return load.running ? AccountMessage::Way::retrying : AccountMessage::Way::retry;
}

// A sign-in under way or no access to Apple Music; none while authorized or not yet known.
std::optional<AccountMessage> forAccess(const AppState& state)
{
    // A sign-in address wins over any status; a notice replaces the default text and the address
    // is passed on.
    if (state.signInAddress) {
        return AccountMessage{state.signInNotice.value_or(AccountMessage::continueInBrowser),
                              AccountMessage::Way::cancelSignIn, state.signInAddress};
    }
    switch (state.auth) {
    case AuthStatus::notDetermined:
    case AuthStatus::denied:
    case AuthStatus::restricted:
        // The stored reason, or a fixed fallback when none is set.
        return AccountMessage{state.authReason.value_or("Apple Music is not connected."), AccountMessage::Way::connect,
                              std::nullopt};
    case AuthStatus::unknown:
    case AuthStatus::authorized:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<AccountMessage> AccountMessage::forLibrary(const AppState& state)
{
    if (std::optional<AccountMessage> access = forAccess(state)) {
        return access;
    }
    // An unknown status gives no message yet.
    if (state.auth != AuthStatus::authorized) {
        return std::nullopt;
    }
    if (const std::optional<std::string>& failure = state.libraryLoad.failure) {
        // The reducer supplies the failure text.
        return AccountMessage{AccountReducer::libraryFailureText(*failure), retryWay(state.libraryLoad), std::nullopt};
    }
    return std::nullopt;
}

std::optional<AccountMessage> AccountMessage::forHome(const AppState& state)
{
    if (std::optional<AccountMessage> message = forLibrary(state)) {
        return message;
    }
    const Home& home = state.home;
    // A Home that still shows what it had needs no message of its own.
    if (state.homeLoad.failure && home.recentlyPlayed.empty() && home.recommendations.empty()) {
        return AccountMessage{"Home could not be loaded: " + *state.homeLoad.failure, retryWay(state.homeLoad),
                              std::nullopt};
    }
    return std::nullopt;
}

std::optional<AccountMessage> AccountMessage::forCollection(const AppState& state, const ItemRef& collection)
{
    // Loaded tracks show even without access or after a later failure.
    if (state.collectionTracks->contains(collection)) {
        return std::nullopt;
    }
    if (std::optional<AccountMessage> access = forAccess(state)) {
        return access;
    }
    const auto failure = state.collectionFailures.find(collection);
    if (failure == state.collectionFailures.end()) {
        return std::nullopt;
    }
    // Always retry, not retrying, since no running flag is read for a collection.
    return AccountMessage{"The songs could not be loaded: " + failure->second, Way::retry, std::nullopt};
}

std::optional<AccountMessage> AccountMessage::forSearch(const AppState& state)
{
    if (std::optional<AccountMessage> message = forLibrary(state)) {
        return message;
    }
    // A catalog failure shows only after the access and library checks pass.
    if (const std::optional<std::string>& failure = state.search.catalogFailure) {
        return AccountMessage{"Apple Music could not be searched: " + *failure, Way::retry, std::nullopt};
    }
    return std::nullopt;
}

} // namespace qf
