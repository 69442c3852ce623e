/*
 * Tests CollectionView, the page for a single album, playlist or artist, driven through a
 * RecordingStore. It covers which pills the page makes and how it moves from a skeleton to a song
 * table once collectionTracks holds an entry under the collection's ref. It also checks how load
 * failures and a lost sign-in show through its notice, and how the empty text appears.
 * SkeletonRows is grabbed to an image so its bars can be measured pixel by pixel. A shown, active
 * window takes real key and click input to check the PlayCollection actions the page sends.
 */
#include "app/ui/screens/CollectionView.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/SkeletonRows.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/tables/SongTable.h"
#include "app/ui/testing/RecordingStore.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(CollectionView, AnArtistPageHasNoPills)
{
    RecordingStore store;
    CollectionView page(store, test::collection("June Lake", ItemKind::artist));
    // An artist page creates no play or shuffle pill at all, not hidden ones, so both accessors
    // return null.
    EXPECT_EQ(page.playButton(), nullptr);
    EXPECT_EQ(page.shuffleButton(), nullptr);
    EXPECT_TRUE(page.findChildren<PillButton*>().isEmpty());
}

TEST(CollectionView, SkeletonUntilTheTracksArriveThenTheTableWithoutAnAlbumColumnForAnAlbum)
{
    RecordingStore store;
    const Collection album = test::collection("Blue Hours");
    CollectionView page(store, album);
    ASSERT_NE(page.skeleton(), nullptr);
    EXPECT_EQ(page.skeleton()->objectName(), QStringLiteral("skeleton"));
    EXPECT_EQ(page.skeleton()->accessibleName(), QStringLiteral("Loading"));
    // The store holds no tracks for the album yet, so the page starts with the skeleton and has no
    // table.
    EXPECT_EQ(page.table(), nullptr);

    // The page sees the new tracks only when it is refreshed. After that the skeleton is
    // destroyed, not just hidden.
    store.current.collectionTracks.edit()[album.ref()] = test::songs(4);
    page.refresh();
    EXPECT_EQ(page.skeleton(), nullptr);
    ASSERT_NE(page.table(), nullptr);
    EXPECT_EQ(page.table()->songs().tracks().size(), 4u);

    const Collection playlist = test::collection("Late", ItemKind::playlist);
    store.current.collectionTracks.edit()[playlist.ref()] = test::songs(4);
    // The tracks are already present when this page is built, so its table exists straight from
    // the constructor. Its extra column over the album page is the album column, which an album's
    // own page leaves out.
    CollectionView playlistPage(store, playlist);
    ASSERT_NE(playlistPage.table(), nullptr);
    EXPECT_EQ(playlistPage.table()->songs().columnCount(), page.table()->songs().columnCount() + 1);
}

// A page whose songs could not be loaded says why in place of them, with Retry, or Connect once
// Apple Music no longer accepts the sign-in; a page that holds no songs says it is empty.
TEST(CollectionView, AFailedLoadSaysWhyWithItsWayOnAndAnEmptyPageSaysSo)
{
    RecordingStore store;
    // Authorized, so a failure offers Retry rather than Connect.
    store.current.auth = AuthStatus::authorized;
    const Collection mix = test::collection("Late", ItemKind::playlist);
    CollectionView page(store, mix);
    // No notice widget exists until there is something to say.
    EXPECT_EQ(page.notice(), nullptr);

    // A failure keyed by the collection's ref replaces the skeleton with the notice.
    store.current.collectionFailures[mix.ref()] = "The network connection was lost.";
    page.refresh();
    EXPECT_EQ(page.skeleton(), nullptr);
    ASSERT_NE(page.notice(), nullptr);
    EXPECT_FALSE(page.notice()->isHidden());
    EXPECT_EQ(page.notice()->text().text(),
              QStringLiteral("The songs could not be loaded: The network connection was lost."));
    EXPECT_EQ(page.notice()->button().text(), QStringLiteral("Retry"));
    page.notice()->button().click();
    ASSERT_FALSE(store.sent.empty());
    EXPECT_TRUE(std::holds_alternative<Action::Retry>(store.sent.back().value));

    // The failure is still recorded, but without access the auth reason and Connect take its
    // place.
    store.current.auth = AuthStatus::notDetermined;
    store.current.authReason = "Apple Music no longer accepts your sign-in.";
    page.refresh();
    EXPECT_EQ(page.notice()->text().text(), QStringLiteral("Apple Music no longer accepts your sign-in."));
    EXPECT_EQ(page.notice()->button().text(), QStringLiteral("Connect Apple Music"));

    store.current.auth = AuthStatus::authorized;
    store.current.collectionFailures.clear();
    // The notice stays alive but hidden. With neither tracks nor a failure, the skeleton comes
    // back.
    page.refresh();
    EXPECT_TRUE(page.notice()->isHidden());
    ASSERT_NE(page.skeleton(), nullptr);
    EXPECT_TRUE(page.emptyText()->isHidden());

    // An entry that is present but empty differs from a missing one. It shows an empty text naming
    // the collection's kind and disables both pills.
    store.current.collectionTracks.edit()[mix.ref()] = {};
    page.refresh();
    EXPECT_FALSE(page.emptyText()->isHidden());
    EXPECT_EQ(page.emptyText()->text(), QStringLiteral("This playlist is empty."));
    EXPECT_FALSE(page.playButton()->isEnabled());
    EXPECT_FALSE(page.shuffleButton()->isEnabled());
}

TEST(SkeletonRows, TwelveRowsWhoseBarWidthsRepeatEveryFourRows)
{
    SkeletonRows skeleton;
    skeleton.resize(700, SkeletonRows::rows * SkeletonRows::rowHeight);
    const QImage image = skeleton.grab().toImage();
    // Counts the pixels of the raised colour along the middle of a row, starting from x, up to the
    // first pixel that differs.
    const auto barWidth = [&image](int row, int from) {
        const int y = row * SkeletonRows::rowHeight + SkeletonRows::rowHeight / 2;
        int x = from;
        while (x < image.width() && image.pixelColor(x, y) == Theme::raised())
            ++x;
        return x - from;
    };
    // The first and second bar widths cycle with the row modulo 4. For example, row 5 uses index
    // 1: its first bar is 180 wide from x 24, and its second starts at 24 + 180 + 12 = 216 and is
    // 110 wide. Every row ends with a 32-wide bar whose right edge is 24 from the right side, at
    // 644 to 676.
    const int first[] = {220, 180, 260, 200};
    const int second[] = {140, 110, 160, 120};
    for (int row = 0; row < SkeletonRows::rows; ++row) {
        EXPECT_EQ(barWidth(row, 24), first[row % 4]) << row;
        EXPECT_EQ(barWidth(row, 24 + first[row % 4] + 12), second[row % 4]) << row;
        EXPECT_EQ(barWidth(row, 700 - 24 - 32), 32) << row;
    }
}

TEST(CollectionView, PillsAndCtrlReturnFromTheSongTablePlayTheCollection)
{
    RecordingStore store;
    const Collection album = test::collection("Blue Hours");
    store.current.collectionTracks.edit()[album.ref()] = test::songs(4);
    CollectionView page(store, album);
    page.resize(900, 600);
    page.show();
    page.activateWindow();
    // Key clicks reach the table only once the window is active, so the test waits up to 60
    // seconds for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page, 60000));
    page.table()->setFocus();
    page.table()->selectRow(2);
    // Dropping what setup recorded leaves only the actions of the key press and the click below.
    store.sent.clear();

    // Ctrl+Return plays the whole collection, not the selected row, and unshuffled.
    QTest::keyClick(page.table(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(store.sent.size(), 1u);
    const auto& played = std::get<Action::PlayCollection>(store.sent[0].value);
    EXPECT_EQ(played.collection, album);
    EXPECT_FALSE(played.shuffled);

    // The shuffle pill sends the same action with shuffled set.
    page.shuffleButton()->click();
    ASSERT_EQ(store.sent.size(), 2u);
    EXPECT_TRUE(std::get<Action::PlayCollection>(store.sent[1].value).shuffled);
}

} // namespace
} // namespace qf
