/*
 * Handles the account actions against the shared AppState, each case changing state and returning
 * the effects the caller must run. Authorization starts both loads and marks them running; Retry
 * restarts only what failed and is not already running, so repeated retries do not stack loads.
 * Notices are raised only when they are new to the user.
 */
#include "core/AccountReducer.h"

#include "core/LibraryReducer.h"
#include "core/QueryText.h"

namespace qf {

std::string AccountReducer::libraryFailureText(const std::string& reason)
{
    return "Your library could not be loaded: " + reason;
}

std::vector<Effect> AccountReducer::operator()(const Action::AuthChanged& action)
{
    const AuthStatus previous = state_.auth;
    state_.auth = action.status;
    // Any status change ends the sign-in on show, whatever the new status.
    state_.signInAddress.reset();
    state_.signInNotice.reset();
    if (action.status == AuthStatus::authorized) {
        state_.authReason.reset();
        // Marking the loads running keeps Retry from starting them again while they are in flight.
        state_.libraryLoad.running = true;
        state_.homeLoad.running = true;
        return {Effect::LoadLibrary{}, Effect::LoadHome{}};
    }
    // For every status but authorized the reason is kept so the screens can show it.
    state_.authReason = action.reason;
    switch (action.status) {
    case AuthStatus::denied:
    case AuthStatus::restricted:
        // Only with a loaded library is a notice raised; without a reason a fixed text stands in.
        if (state_.libraryLoaded) {
            state_.notice = action.reason.value_or("Apple Music is not connected.");
        }
        return {};
    case AuthStatus::notDetermined:
        // Asking means a sign-in in the browser, which opens only when the user taps Connect: with
        // a library (restored, or kept after Apple Music withdrew the sign-in or the user
        // disconnected) the screens offer Connect with the reason.
        if (state_.libraryLoaded && action.reason && previous != AuthStatus::notDetermined) {
            state_.notice = action.reason;
        }
        return {};
    case AuthStatus::authorized:
    case AuthStatus::unknown:
        return {};
    }
    return {};
}

std::vector<Effect> AccountReducer::operator()(const Action::ConnectTapped&)
{
    return {Effect::RequestAuthorization{}};
}

std::vector<Effect> AccountReducer::operator()(const Action::SignInStarted& action)
{
    state_.signInAddress = action.address;
    state_.signInNotice = action.notice;
    return {};
}

std::vector<Effect> AccountReducer::operator()(const Action::CancelSignIn&)
{
    // With no sign-in under way there is nothing to cancel, so no effect is returned.
    if (!state_.signInAddress) {
        return {};
    }
    return {Effect::CancelSignIn{}};
}

std::vector<Effect> AccountReducer::operator()(const Action::DisconnectTapped&)
{
    return {Effect::Disconnect{}};
}

std::vector<Effect> AccountReducer::operator()(const Action::LibraryLoadFailed& action)
{
    // A failure that repeats is already in view; only a new one is announced.
    if (state_.libraryLoad.failure != action.reason) {
        state_.notice = libraryFailureText(action.reason);
        // When the saved library could not be read either, both are told in one notice.
        if (state_.savedLibraryUnreadable) {
            *state_.notice += " " + std::string(LibraryReducer::savedLibraryUnreadableNotice);
        }
    }
    // The reason is recorded even when it repeats, and the load is marked not running, which lets
    // Retry start it again.
    state_.libraryLoad = LoadStatus{false, action.reason};
    return {};
}

std::vector<Effect> AccountReducer::operator()(const Action::HomeLoadFailed& action)
{
    state_.homeLoad = LoadStatus{false, action.reason};
    return {};
}

std::vector<Effect> AccountReducer::operator()(const Action::Retry&)
{
    if (state_.auth != AuthStatus::authorized) {
        return {};
    }
    std::vector<Effect> effects;
    // A failed load still running is left alone: a second Retry before the first reload ends adds
    // no second LoadLibrary.
    if (state_.libraryLoad.failure && !state_.libraryLoad.running) {
        state_.libraryLoad.running = true;
        effects.emplace_back(Effect::LoadLibrary{});
    }
    if (state_.homeLoad.failure && !state_.homeLoad.running) {
        state_.homeLoad.running = true;
        effects.emplace_back(Effect::LoadHome{});
    }
    // The page in view tries again what failed on it.
    if (std::optional<Effect> reload = LibraryReducer::reloadFailedCollectionInView(state_)) {
        effects.push_back(std::move(*reload));
    }
    SearchState& search = state_.search;
    // The search is retried only while its page is the route, with the query trimmed; its failure
    // is cleared and it is marked pending.
    if (std::holds_alternative<Route::Search>(state_.route.value) && search.catalogFailure) {
        search.catalogFailure.reset();
        search.catalogPending = true;
        effects.emplace_back(Effect::SearchCatalog{std::string(QueryText::trimmed(search.query))});
    }
    return effects;
}

} // namespace qf
