#include "core/AccountReducer.h"
#include "core/Reducer.h"

#include "QueueFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace qf::testing;
using ::testing::IsEmpty;

class AccountReducerTest : public ::testing::Test {
protected:
    std::vector<Effect> reduce(Action action) { return Reducer::reduce(state, std::move(action), 1000, random); }

    AppState state;
    RandomEngine random{11};
};

TEST_F(AccountReducerTest, AuthorizationChangesStartLoadsOrExplain)
{
    EXPECT_EQ(reduce(Action::AuthChanged{AuthStatus::authorized}),
              (std::vector<Effect>{Effect::LoadLibrary{}, Effect::LoadHome{}}));
    EXPECT_EQ(state.libraryLoad, (LoadStatus{true, std::nullopt}));
    EXPECT_EQ(state.homeLoad, (LoadStatus{true, std::nullopt}));
    EXPECT_THAT(reduce(Action::AuthChanged{AuthStatus::denied, "The sign-in was cancelled."}), IsEmpty());
    EXPECT_EQ(state.authReason, "The sign-in was cancelled.");
    EXPECT_FALSE(state.notice);
    EXPECT_THAT(reduce(Action::AuthChanged{AuthStatus::notDetermined}), IsEmpty()); // no library yet
    EXPECT_FALSE(state.authReason);
    EXPECT_EQ(reduce(Action::ConnectTapped{}), std::vector<Effect>{Effect::RequestAuthorization{}});

    // With a library the reason is also the notice; no macOS settings are named.
    state.libraryLoaded = true;
    reduce(Action::AuthChanged{AuthStatus::restricted, "Quillfern has no Apple Music developer token."});
    EXPECT_EQ(state.notice, "Quillfern has no Apple Music developer token.");
    reduce(Action::AuthChanged{AuthStatus::denied});
    EXPECT_EQ(state.notice, "Apple Music is not connected.");
    // Signing in opens the browser: only Connect asks for it, also with a library.
    EXPECT_THAT(reduce(Action::AuthChanged{AuthStatus::notDetermined}), IsEmpty());
    EXPECT_THAT(reduce(Action::AuthChanged{AuthStatus::unknown}), IsEmpty());
    EXPECT_EQ(state.auth, AuthStatus::unknown);

    // Access granted clears the reason.
    reduce(Action::AuthChanged{AuthStatus::authorized});
    EXPECT_FALSE(state.authReason);
}

// A sign-in that Apple Music withdrew, or that the user disconnected, keeps the library and offers
// Connect with the reason; no browser opens unasked.
TEST_F(AccountReducerTest, AWithdrawnSignInKeepsTheLibraryAndAsksForNothing)
{
    state.libraryLoaded = true;
    reduce(Action::AuthChanged{AuthStatus::authorized});
    EXPECT_THAT(reduce(Action::AuthChanged{AuthStatus::notDetermined, "Apple Music no longer accepts your sign-in."}),
                IsEmpty());
    EXPECT_EQ(state.auth, AuthStatus::notDetermined);
    EXPECT_EQ(state.authReason, "Apple Music no longer accepts your sign-in.");
    EXPECT_EQ(state.notice, "Apple Music no longer accepts your sign-in.");
    EXPECT_TRUE(state.libraryLoaded);

    EXPECT_EQ(reduce(Action::DisconnectTapped{}), std::vector<Effect>{Effect::Disconnect{}});
}

TEST_F(AccountReducerTest, ABrowserSignInShowsItsAddressUntilItEndsAndCanBeCancelled)
{
    EXPECT_THAT(reduce(Action::CancelSignIn{}), IsEmpty()) << "no sign-in runs";
    reduce(Action::AuthChanged{AuthStatus::notDetermined});
    EXPECT_THAT(reduce(Action::SignInStarted{"http://127.0.0.1:4000/s/", std::nullopt}), IsEmpty());
    EXPECT_EQ(state.signInAddress, "http://127.0.0.1:4000/s/");
    EXPECT_FALSE(state.signInNotice);
    // Someone else was turned away meanwhile.
    EXPECT_THAT(reduce(Action::SignInStarted{"http://127.0.0.1:4000/s/", "Someone else was turned away."}), IsEmpty());
    EXPECT_EQ(state.signInNotice, "Someone else was turned away.");
    EXPECT_EQ(reduce(Action::CancelSignIn{}), std::vector<Effect>{Effect::CancelSignIn{}});
    reduce(Action::AuthChanged{AuthStatus::denied, "The sign-in was cancelled."});
    EXPECT_FALSE(state.signInAddress);
    EXPECT_FALSE(state.signInNotice);
}

// A failed load stays in view until one succeeds, is announced once while it repeats, and a retry
// asks again only for what failed and is not already running.
TEST_F(AccountReducerTest, FailedLoadsStayUntilARetrySucceeds)
{
    reduce(Action::AuthChanged{AuthStatus::authorized});
    EXPECT_THAT(reduce(Action::Retry{}), IsEmpty()) << "nothing failed";
    reduce(Action::LibraryLoadFailed{"Apple Music could not be reached."});
    reduce(Action::HomeLoadFailed{"Apple Music could not be reached."});
    EXPECT_EQ(state.libraryLoad, (LoadStatus{false, "Apple Music could not be reached."}));
    EXPECT_EQ(state.homeLoad, (LoadStatus{false, "Apple Music could not be reached."}));
    EXPECT_EQ(state.notice, "Your library could not be loaded: Apple Music could not be reached.");

    reduce(Action::DismissNotice{});
    EXPECT_EQ(reduce(Action::Retry{}), (std::vector<Effect>{Effect::LoadLibrary{}, Effect::LoadHome{}}));
    EXPECT_EQ(state.libraryLoad, (LoadStatus{true, "Apple Music could not be reached."}));
    EXPECT_THAT(reduce(Action::Retry{}), IsEmpty()) << "the loads still run";
    reduce(Action::LibraryLoadFailed{"Apple Music could not be reached."});
    EXPECT_FALSE(state.notice) << "the same failure again is already in view";

    reduce(Action::LibraryLoaded{Library{tracks({"a"}), {}, {}, {}}});
    reduce(Action::HomeLoaded{Home{}});
    EXPECT_EQ(state.libraryLoad, LoadStatus{});
    EXPECT_EQ(state.homeLoad, LoadStatus{});

    // Without access there is nothing to retry: Connect is the way on.
    reduce(Action::LibraryLoadFailed{"Apple Music refused the tokens (HTTP 401)."});
    reduce(Action::AuthChanged{AuthStatus::denied});
    EXPECT_THAT(reduce(Action::Retry{}), IsEmpty());
}

} // namespace
} // namespace qf
