#include "app/ui/screens/AccountMessage.h"

#include "core/AccountReducer.h"

namespace qf {

namespace {

AccountMessage::Way retryWay(const LoadStatus& load)
{
    return load.running ? AccountMessage::Way::retrying : AccountMessage::Way::retry;
}

} // namespace

std::optional<AccountMessage> AccountMessage::forLibrary(const AppState& state)
{
    if (state.signInAddress) {
        return AccountMessage{continueInBrowser, Way::cancelSignIn, state.signInAddress};
    }
    switch (state.auth) {
    case AuthStatus::notDetermined:
    case AuthStatus::denied:
    case AuthStatus::restricted:
        return AccountMessage{state.authReason.value_or("Apple Music is not connected."), Way::connect, std::nullopt};
    case AuthStatus::unknown:
        return std::nullopt;
    case AuthStatus::authorized:
        break;
    }
    if (const std::optional<std::string>& failure = state.libraryLoad.failure) {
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

} // namespace qf
