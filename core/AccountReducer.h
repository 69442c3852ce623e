#pragma once

#include "core/Action.h"
#include "core/AppState.h"
#include "core/Effect.h"

#include <vector>

namespace qf {

// The reducer's cases about access to Apple Music and the account's loads: authorization and its
// reasons, the browser sign-in, disconnecting, failed loads and retrying them.
class AccountReducer {
public:
    explicit AccountReducer(AppState& state) : state_(state) {}

    std::vector<Effect> operator()(const Action::AuthChanged& action);
    std::vector<Effect> operator()(const Action::ConnectTapped& action);
    std::vector<Effect> operator()(const Action::SignInStarted& action);
    std::vector<Effect> operator()(const Action::CancelSignIn& action);
    std::vector<Effect> operator()(const Action::DisconnectTapped& action);
    std::vector<Effect> operator()(const Action::LibraryLoadFailed& action);
    std::vector<Effect> operator()(const Action::HomeLoadFailed& action);
    std::vector<Effect> operator()(const Action::Retry& action);

    // The notice of a failed library load, and the text the screens show in its place.
    static std::string libraryFailureText(const std::string& reason);

private:
    AppState& state_;
};

} // namespace qf
