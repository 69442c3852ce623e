#include "app/ui/screens/HomeView.h"
#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Tile.h"
#include "app/ui/screens/TileRow.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/testing/RecordingStore.h"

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
    home.refresh();
    EXPECT_EQ(home.title().secondLine()->fullText(), QStringLiteral("3 songs in your library"));
}

TEST(HomeView, TheCaptionShowsOnlyWhileBothShelvesAreEmpty)
{
    test::AmericanLocale locale;
    RecordingStore store;
    store.current.auth = AuthStatus::authorized;
    store.current.library = Library{test::songs(1234), {}, {}, {}};
    HomeView home(store);
    EXPECT_EQ(home.title().secondLine()->fullText(), QStringLiteral("1,234 songs in your library"));
    EXPECT_FALSE(home.caption().isHidden());
    EXPECT_EQ(home.caption().text(), QStringLiteral("LOADING"));
    EXPECT_TRUE(home.recentlyPlayed().parentWidget()->isHidden());
    EXPECT_TRUE(home.recommendations().parentWidget()->isHidden());

    for (const AuthStatus auth : {AuthStatus::denied, AuthStatus::unknown, AuthStatus::notDetermined}) {
        store.current.auth = auth;
        home.refresh();
        EXPECT_EQ(home.caption().text(), QStringLiteral("NOTHING YET"));
    }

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

TEST(HomeView, SongCountsUseTheLocalesGrouping)
{
    test::AmericanLocale locale;
    EXPECT_EQ(HomeView::songsLine(0), QStringLiteral("0 songs in your library"));
    EXPECT_EQ(HomeView::songsLine(999), QStringLiteral("999 songs in your library"));
    EXPECT_EQ(HomeView::songsLine(1234567), QStringLiteral("1,234,567 songs in your library"));
}

} // namespace
} // namespace qf
