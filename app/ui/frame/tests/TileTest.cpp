/*
 * Tests the collection tile and the page title. A Tile is built from a Collection, a store, a
 * width and an artwork loader. Clicking it sends one Navigate action to the collection's route,
 * and its context menu offers Play and Shuffle, which send PlayCollection, except for artists,
 * whose menu is empty. Another test checks that the tile's subtitle stays muted under a bright
 * palette. The ScreenTitle tests cover an empty second line keeping its space, the title's heading
 * accessibility, and the eliding of both lines to the width the title is given.
 */
#include "app/ui/frame/Tile.h"
#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/ElidedLabel.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(Tile, OpensItsCollectionAndOffersPlayAndShuffleExceptForArtists)
{
    RecordingStore store;
    ArtworkLoader loader;
    const Collection album(ItemRef::catalog("a.1"), ItemKind::album, "Blue Hours", "June Lake");
    // 96 is the tile's width, which is checked below.
    Tile tile(album, store, 96, loader);
    EXPECT_EQ(tile.objectName(), QStringLiteral("tile"));
    EXPECT_EQ(tile.accessibleName(), QStringLiteral("Blue Hours, June Lake"));
    EXPECT_EQ(tile.width(), 96);
    // The artwork is marked invisible to accessibility, and the tile itself carries the "title,
    // artist" name.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&tile.artwork())->state().invisible);

    tile.click();
    ASSERT_EQ(store.sent.size(), 1u);
    // RecordingStore keeps every dispatched action in sent, in order.
    EXPECT_EQ(std::get<Action::Navigate>(store.sent[0].value).route, Route(Route::Collection{album}));

    const auto menu = tile.contextMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Play"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Shuffle"));
    menu->actions()[1]->trigger();
    // back() is the action that the Shuffle trigger has just sent.
    const auto& shuffle = std::get<Action::PlayCollection>(store.sent.back().value);
    EXPECT_EQ(shuffle.collection, album);
    EXPECT_TRUE(shuffle.shuffled);

    const Collection artist(ItemRef::catalog("r.1"), ItemKind::artist, "June Lake", "");
    Tile artistTile(artist, store, 96, loader);
    EXPECT_TRUE(artistTile.contextMenu()->isEmpty());
}

TEST(Tile, TheSubtitleIsDrawnMutedEvenWhereButtonTextIsBright)
{
    RecordingStore store;
    ArtworkLoader loader;
    Tile tile(Collection(ItemRef::catalog("a.1"), ItemKind::album, "Blue Hours", "June Lake"), store, 96, loader);
    // With white button text on black, any caption drawn in the palette's button text colour would
    // be white. A bright maximum in the subtitle band would therefore show that the subtitle
    // followed the palette.
    QPalette bright = tile.palette();
    bright.setColor(QPalette::ButtonText, Qt::white);
    bright.setColor(QPalette::Window, Qt::black);
    bright.setColor(QPalette::Button, Qt::black);
    tile.setPalette(bright);
    tile.adjustSize();
    const QImage shown = tile.grab().toImage();
    // The subtitle is the caption's last line.
    const int subtitleTop = shown.height() - QFontMetrics(Theme::Fonts::system(11)).height();
    int brightest = 0;
    for (int y = subtitleTop; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            brightest = std::max(brightest, shown.pixelColor(x, y).lightness());
    EXPECT_GT(brightest, 0);
    // Something must be drawn (brightness above 0), and nothing may be brighter than muted plus a
    // margin of 8.
    EXPECT_LE(brightest, Theme::muted().lightness() + 8);
}

TEST(ScreenTitle, AnEmptySecondLineStillTakesItsLine)
{
    ScreenTitle withBlank(QStringLiteral("Evening"), QString());
    ScreenTitle alone(QStringLiteral("Library"));
    withBlank.adjustSize();
    alone.adjustSize();
    ASSERT_NE(withBlank.secondLine(), nullptr);
    EXPECT_FALSE(withBlank.secondLine()->isHidden());
    EXPECT_TRUE(alone.secondLine()->isHidden());
    // The blank second line keeps a line's height, so the two-line title is more than 1.5 times
    // the height of the single-line one.
    EXPECT_GT(withBlank.height(), alone.height() * 3 / 2);
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(&withBlank);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    // The heading's name joins both lines with ", " even when the second line is empty, and the
    // heading exposes no children.
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("Evening, "));
    EXPECT_EQ(heading->childCount(), 0);
}

TEST(ScreenTitle, ALongTitleEndsInAnEllipsisAtTheWidthItIsGiven)
{
    const QString longTitle = QStringLiteral("A Very Long Collection Title That Cannot Fit Beside Anything");
    ScreenTitle title(longTitle, QStringLiteral("An artist with a long name as well"));
    title.resize(240, title.sizeHint().height());
    title.show();
    const ElidedLabel& line = title.titleLine();
    // U+2026 is the horizontal ellipsis.
    EXPECT_TRUE(line.text().endsWith(QChar(0x2026))) << line.text().toStdString();
    EXPECT_LE(line.fontMetrics().horizontalAdvance(line.text()), line.width());
    EXPECT_TRUE(title.secondLine()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(title.title(), longTitle);

    // Widening the title recomputes the elision and brings back the full text, while title()
    // returns the unelided text at every width.
    title.resize(2000, title.height());
    EXPECT_EQ(line.text(), longTitle);
}

} // namespace
} // namespace qf
