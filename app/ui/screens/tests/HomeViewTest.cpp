#include "app/ui/screens/HomeView.h"
#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Tile.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/TileRow.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/testing/RecordingStore.h"
#include "core/Reducer.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace qf {
namespace {

// At a launch the songs of the restored library come after the first frame; the count shows from the start.
TEST(HomeView, TheSongCountOfALibraryStillBeingRestoredShows)
{
    test::AmericanLocale locale;
    RecordingStore store;
    store.current.restoringSongs = 20000;
    HomeView home(store);
    EXPECT_EQ(home.title().secondLine()->fullText(), QStringLiteral("20,000 songs in your library"));

    store.current.restoringSongs.reset();
    store.current.library = Library{test::songs(3), {}, {}, {}};
    store.current.libraryLoaded = true;
    home.refresh();
    EXPECT_EQ(home.title().secondLine()->fullText(), QStringLiteral("3 songs in your library"));
}

// Until the library has loaded once there is no count to give: an empty library is not known yet.
TEST(HomeView, ALibraryThatHasNeverLoadedSaysItIsLoadingNotACount)
{
    test::AmericanLocale locale;
    RecordingStore store;
    HomeView home(store);
    const auto line = [&] {
        home.refresh();
        return home.title().secondLine()->fullText();
    };
    EXPECT_EQ(line(), QStringLiteral("Loading your library")) << "at launch, before Apple Music answers";
    store.current.auth = AuthStatus::authorized;
    store.current.libraryLoad.running = true;
    EXPECT_EQ(line(), QStringLiteral("Loading your library"));
    store.current.libraryLoad = LoadStatus{false, "Apple Music could not be reached."};
    EXPECT_EQ(line(), QStringLiteral("No library loaded"));
    store.current.libraryLoad = LoadStatus{};
    store.current.libraryLoaded = true;
    EXPECT_EQ(line(), QStringLiteral("0 songs in your library"));
}

// A saved library whose songs did not read is kept on disk until a load succeeds; until then Home
// gives no count of songs that are only not read, long after the notice has gone.
TEST(HomeView, ASavedLibraryThatDidNotReadIsNoEmptyLibrary)
{
    test::AmericanLocale locale;
    RandomEngine random(1);
    RecordingStore store;
    AppState& state = store.current;
    Snapshot outline;
    outline.library.playlists = test::collections("Mix", 1);
    Reducer::reduce(state, Action::Restored{outline, 20000}, 1000, random);
    Reducer::reduce(state, Action::AuthChanged{AuthStatus::authorized}, 1000, random);
    HomeView home(store);
    const auto line = [&] {
        home.refresh();
        return home.title().secondLine()->fullText();
    };
    EXPECT_EQ(line(), QStringLiteral("20,000 songs in your library"));
    Reducer::reduce(state, Action::LibraryRestored{}, 1000, random);
    state.libraryLoad.running = true;
    EXPECT_EQ(line(), QStringLiteral("Loading your library"));
    Reducer::reduce(state, Action::LibraryLoadFailed{"Apple Music could not be reached."}, 1000, random);
    Reducer::reduce(state, Action::DismissNotice{}, 1000, random);
    ASSERT_FALSE(state.notice);
    EXPECT_EQ(line(), QStringLiteral("The saved library could not be read"));

    Reducer::reduce(state, Action::LibraryLoaded{Library{test::songs(3), {}, {}, {}}}, 1000, random);
    EXPECT_EQ(line(), QStringLiteral("3 songs in your library"));
}

TEST(HomeView, TheCaptionShowsOnlyWhileBothShelvesAreEmpty)
{
    test::AmericanLocale locale;
    RecordingStore store;
    store.current.auth = AuthStatus::authorized;
    store.current.homeLoad.running = true;
    store.current.library = Library{test::songs(1234), {}, {}, {}};
    store.current.libraryLoaded = true;
    HomeView home(store);
    EXPECT_EQ(home.title().secondLine()->fullText(), QStringLiteral("1,234 songs in your library"));
    EXPECT_FALSE(home.caption().isHidden());
    EXPECT_EQ(home.caption().text(), QStringLiteral("LOADING"));
    EXPECT_TRUE(home.recentlyPlayed().parentWidget()->isHidden());
    EXPECT_TRUE(home.recommendations().parentWidget()->isHidden());

    // Once Home's load has ended, an empty Home has nothing yet; it never says Loading again.
    store.current.homeLoad.running = false;
    home.refresh();
    EXPECT_EQ(home.caption().text(), QStringLiteral("NOTHING YET"));
    for (const AuthStatus auth : {AuthStatus::denied, AuthStatus::unknown, AuthStatus::notDetermined}) {
        store.current.auth = auth;
        home.refresh();
        EXPECT_NE(home.caption().text(), QStringLiteral("LOADING"));
    }
    store.current.auth = AuthStatus::authorized;

    store.current.home.recommendations = {test::collection("Night Drive"), test::collection("Low Tide")};
    home.refresh();
    EXPECT_TRUE(home.caption().isHidden());
    EXPECT_TRUE(home.recentlyPlayed().parentWidget()->isHidden());
    EXPECT_FALSE(home.recommendations().parentWidget()->isHidden());
    const QList<Tile*> tiles = home.recommendations().widget()->findChildren<Tile*>();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->item().title(), "Night Drive");
    EXPECT_EQ(tiles[0]->width(), 160);
    home.resize(900, 700);
    home.show();
    EXPECT_GE(home.recommendations().viewport()->height(), tiles[0]->height()) << "the captions are not cut";
}

// A failed load shows in place with its reason and Retry; Home shows what it had, and only with
// nothing to show says that Home itself could not be loaded.
TEST(HomeView, FailedLoadsShowTheirReasonAndRetryNeverLoading)
{
    test::AmericanLocale locale;
    RecordingStore store;
    store.current.auth = AuthStatus::authorized;
    store.current.libraryLoad = LoadStatus{false, "Apple Music could not be reached."};
    store.current.homeLoad = LoadStatus{false, "Apple Music could not be reached."};
    HomeView home(store);
    EXPECT_FALSE(home.accountNotice().isHidden());
    EXPECT_EQ(home.accountNotice().text().text(),
              QStringLiteral("Your library could not be loaded: Apple Music could not be reached."));
    EXPECT_EQ(home.accountNotice().button().text(), QStringLiteral("Retry"));
    EXPECT_TRUE(home.caption().isHidden()) << "no Loading under a failure";
    EXPECT_EQ(home.title().secondLine()->fullText(), QStringLiteral("No library loaded"));
    home.accountNotice().button().click();
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::Retry>(store.sent[0].value));

    // While the retry runs the button says so and waits.
    store.current.libraryLoad.running = true;
    home.refresh();
    EXPECT_EQ(home.accountNotice().button().text(), QStringLiteral("Retrying…"));
    EXPECT_FALSE(home.accountNotice().button().isEnabled());

    // The library came; Home's own failure shows while it has nothing else to show.
    store.current.libraryLoad = LoadStatus{};
    store.current.library = Library{test::songs(3), {}, {}, {}};
    store.current.libraryLoaded = true;
    home.refresh();
    EXPECT_EQ(home.accountNotice().text().text(),
              QStringLiteral("Home could not be loaded: Apple Music could not be reached."));
    EXPECT_EQ(home.title().secondLine()->fullText(), QStringLiteral("3 songs in your library"));
    store.current.home.recentlyPlayed = {test::collection("Restored")};
    home.refresh();
    EXPECT_TRUE(home.accountNotice().isHidden());
    EXPECT_FALSE(home.recentlyPlayed().parentWidget()->isHidden());

    // Without access the way on is Connect.
    store.current.home = Home{};
    store.current.auth = AuthStatus::notDetermined;
    store.current.authReason = "Apple Music no longer accepts your sign-in (HTTP 401).";
    home.refresh();
    EXPECT_EQ(home.accountNotice().text().text(),
              QStringLiteral("Apple Music no longer accepts your sign-in (HTTP 401)."));
    EXPECT_EQ(home.accountNotice().button().text(), QStringLiteral("Connect Apple Music"));
    home.accountNotice().button().click();
    EXPECT_TRUE(std::holds_alternative<Action::ConnectTapped>(store.sent.back().value));
    EXPECT_NE(home.caption().text(), QStringLiteral("LOADING"));
}

TEST(HomeView, SongCountsUseTheLocalesGrouping)
{
    test::AmericanLocale locale;
    EXPECT_EQ(HomeView::songsLine(0), QStringLiteral("0 songs in your library"));
    EXPECT_EQ(HomeView::songsLine(999), QStringLiteral("999 songs in your library"));
    EXPECT_EQ(HomeView::songsLine(1234567), QStringLiteral("1,234,567 songs in your library"));
}

} // namespace
} // namespace qf
