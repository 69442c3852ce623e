#include "app/ui/root/RootView.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/nowplaying/NowPlayingView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/screens/HomeView.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/screens/OnboardingView.h"
#include "app/ui/screens/SearchView.h"
#include "app/ui/testing/RecordingStore.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(RootView, OnboardingGateOpensWithAccessOrALibrary)
{
    const struct {
        AuthStatus auth;
        bool libraryLoaded;
        bool onboarding;
    } cases[] = {
        {AuthStatus::unknown, false, false},      {AuthStatus::unknown, true, false},
        {AuthStatus::notDetermined, false, true}, {AuthStatus::notDetermined, true, false},
        {AuthStatus::authorized, false, false},   {AuthStatus::authorized, true, false},
        {AuthStatus::denied, false, true},        {AuthStatus::denied, true, false},
        {AuthStatus::restricted, false, true},    {AuthStatus::restricted, true, false},
    };
    RecordingStore store;
    RootView root(store);
    for (const auto& c : cases) {
        EXPECT_EQ(RootView::showsOnboarding(c.auth, c.libraryLoaded), c.onboarding)
            << rawValue(c.auth) << " loaded " << c.libraryLoaded;
        AppState state;
        state.auth = c.auth;
        state.libraryLoaded = c.libraryLoaded;
        store.setState(state);
        root.refresh();
        EXPECT_EQ(root.isShowingOnboarding(), c.onboarding) << rawValue(c.auth) << " loaded " << c.libraryLoaded;
    }
}

TEST(RootView, OnboardingHintOnlyAfterARefusalAndTheButtonAsksForAccess)
{
    RecordingStore store;
    store.current.auth = AuthStatus::notDetermined;
    RootView root(store);
    root.resize(1180, 760);
    root.show();
    root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    ASSERT_TRUE(root.onboarding());
    OnboardingView& onboarding = *root.onboarding();
    EXPECT_TRUE(onboarding.hint().isHidden());

    QTest::keyClick(&onboarding, Qt::Key_Return);
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::ConnectTapped>(store.sent[0].value));

    for (const AuthStatus refused : {AuthStatus::denied, AuthStatus::restricted}) {
        store.current.auth = refused;
        root.refresh();
        EXPECT_FALSE(onboarding.hint().isHidden());
        EXPECT_TRUE(onboarding.hint().wordWrap());
        EXPECT_LE(onboarding.hint().width(), OnboardingView::hintWidth);
        // Every wrapped line of it shows.
        EXPECT_GE(onboarding.hint().height(), onboarding.hint().heightForWidth(onboarding.hint().width()));
        EXPECT_GE(onboarding.hint().height(), 2 * onboarding.hint().fontMetrics().height());
    }
    onboarding.connectButton().click();
    EXPECT_EQ(store.sent.size(), 2u);
    EXPECT_TRUE(root.isShowingOnboarding());
}

TEST(RootView, EachRouteShowsItsScreen)
{
    RecordingStore store;
    RootView root(store);
    EXPECT_NE(qobject_cast<HomeView*>(root.screen()), nullptr);

    store.current.route = Route::Library{LibraryTab::albums};
    root.refresh();
    auto* library = qobject_cast<LibraryView*>(root.screen());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->tab(), LibraryTab::albums);
    store.current.route = Route::Library{LibraryTab::songs};
    root.refresh();
    EXPECT_EQ(root.screen(), library);
    EXPECT_EQ(library->tab(), LibraryTab::songs);

    store.current.route = Route::Search{};
    root.refresh();
    EXPECT_NE(qobject_cast<SearchView*>(root.screen()), nullptr);
    EXPECT_EQ(root.screen()->graphicsEffect(), nullptr);
    store.current.route = Route::NowPlaying{};
    root.refresh();
    EXPECT_NE(qobject_cast<NowPlayingView*>(root.screen()), nullptr);
    // Only the now-playing page fades in, and it ends fully shown.
    EXPECT_NE(root.screen()->graphicsEffect(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.screen()->graphicsEffect() == nullptr; }));
}

} // namespace
} // namespace qf
