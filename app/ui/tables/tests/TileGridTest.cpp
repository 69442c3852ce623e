/*
 * Tests TileGrid: typed selection, keyboard, mouse and menu actions, cover loading and the
 * accessibility tree. The fixture gives the grid a clock that reads the test's own `now`, so
 * typing pauses and scroll pace depend only on what a test adds to it. Each action the grid takes
 * is checked through the RecordingStore's `sent` list. Cover tests pair a real ArtworkLoader with
 * a CoverServer whose held responses and request counter show when and how often a cover is
 * fetched. The accessibility test on an X display runs in a child process, so its grid is the
 * first one that process makes.
 */
#include "app/ui/tables/TileGrid.h"
#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/tests/CoverServer.h"
#include "app/ui/tables/TileGridAccessibility.h"
#include "app/ui/tables/tests/Input.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFocusEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Each album gets the library id "l." plus its title; without a cover template it has no artwork,
// so no load is ever started for it.
Collection album(const std::string& title, std::optional<std::string> coverTemplate = std::nullopt)
{
    std::optional<ArtworkRef> artwork;
    if (coverTemplate)
        artwork = ArtworkRef(*coverTemplate, std::nullopt, std::nullopt);
    return Collection(ItemRef::library("l." + title), ItemKind::album, title, "Artist of " + title, artwork);
}

class TileGridTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so store, loader and now all exist before the grid
    // that uses them.
    TileGridTest() : grid(store, loader, [this] { return now; })
    {
        grid.resize(1000, 600);
        // Indices 0 to 3 are the targets of the typing tests: two titles start with "a" in
        // different case, and one starts with an accented letter.
        grid.setItems({album("Abbey Road"), album("ABBA Gold"), album("Béatrice"), album("Zebra")});
    }

    void type(const QString& text) { test::typeText(grid, text); }

    RecordingStore store;
    ArtworkLoader loader;
    // A fixed start rather than the wall clock, so every gap between keystrokes is exactly what
    // the test adds.
    std::chrono::steady_clock::time_point now{1h};
    TileGrid grid;
};

TEST_F(TileGridTest, TypingSelectsByFoldedPrefixUntilAOneSecondPause)
{
    // "a" matches Abbey Road first, which is index 0. After 200 ms the buffer grows to "abba", so
    // ABBA Gold wins regardless of case.
    type(QStringLiteral("a"));
    EXPECT_EQ(grid.selected(), 0);
    now += 200ms;
    type(QStringLiteral("bba"));
    EXPECT_EQ(grid.selected(), 1);

    now += 1s;
    // After a full second the buffer starts again, and "bea" matches Béatrice because the accent
    // is folded away.
    type(QStringLiteral("bea"));
    EXPECT_EQ(grid.typed(), QStringLiteral("bea"));
    EXPECT_EQ(grid.selected(), 2);

    // A miss leaves the selection and still extends the buffer, so later letters keep missing.
    now += 1s;
    type(QStringLiteral("x"));
    EXPECT_EQ(grid.selected(), 2);
    // 999 ms is just under the pause, so "z" joins the missed "x" as "xz". Only after another full
    // second does a fresh "z" reach Zebra.
    now += 999ms;
    type(QStringLiteral("z"));
    EXPECT_EQ(grid.typed(), QStringLiteral("xz"));
    EXPECT_EQ(grid.selected(), 2);
    now += 1s;
    type(QStringLiteral("z"));
    EXPECT_EQ(grid.selected(), 3);
}

TEST_F(TileGridTest, TheFoundTileScrollsToTheTop)
{
    std::vector<Collection> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(album("Item " + std::to_string(i)));
    many.push_back(album("Zebra"));
    many.push_back(album("Zulu"));
    // Sixty filler albums push Zebra and Zulu to indices 60 and 61, so "zu" must pass Zebra and
    // land far below the first screen.
    grid.setItems(many);
    grid.show();
    type(QStringLiteral("zu"));
    ASSERT_EQ(grid.selected(), 61);
    // A tile on the last rows cannot reach the top, so the expected position is clamped to the
    // scroll bar's maximum. The wait lets the value arrive over time instead of at once.
    const int target = std::min(grid.tileLayout().rectFor(61).top(), grid.verticalScrollBar()->maximum());
    EXPECT_GT(target, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.verticalScrollBar()->value() == target; }, 60000));
}

TEST_F(TileGridTest, ReturnOpensOnlyATypeSelectedTileAndNewItemsForgetIt)
{
    // With no tile chosen, Return is not accepted and sends nothing.
    QKeyEvent unselected(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &unselected);
    EXPECT_FALSE(unselected.isAccepted());
    EXPECT_TRUE(store.sent.empty());

    type(QStringLiteral("z"));
    // Even with Zebra chosen, Control+Return is left unhandled.
    QKeyEvent withControl(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendEvent(&grid, &withControl);
    EXPECT_FALSE(withControl.isAccepted());
    EXPECT_TRUE(store.sent.empty());

    test::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(store.sent[0].value).route, Route(Route::Collection{grid.items()[3]}));

    // A different list clears the choice, so a later Return adds nothing to `sent`.
    grid.setItems({album("Zebra"), album("Abbey Road")});
    EXPECT_EQ(grid.selected(), std::nullopt);
    test::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(store.sent.size(), 1u);
    // Equal items keep the selection.
    now += 1s;
    type(QStringLiteral("z"));
    // Zebra is index 0 in the new list, and setting an equal list again keeps that choice.
    grid.setItems({album("Zebra"), album("Abbey Road")});
    EXPECT_EQ(grid.selected(), 0);
}

TEST_F(TileGridTest, AClickOpensTheTileItEndsOn)
{
    QWidget& viewport = *grid.viewport();
    // The press at x 230 and the release at x 30 fall on different tiles, so nothing opens. Press
    // and release both inside the second tile open items()[1].
    test::mouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, {230, 40});
    test::mouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, {30, 40});
    EXPECT_TRUE(store.sent.empty());
    test::mouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, {230, 40});
    test::mouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, {240, 60});
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(store.sent[0].value).route, Route(Route::Collection{grid.items()[1]}));
}

TEST_F(TileGridTest, AlbumsAndPlaylistsPlayOrShuffleFromTheMenuArtistsHaveNone)
{
    const Collection playlist(ItemRef::library("p.1"), ItemKind::playlist, "Late", "");
    const Collection artist(ItemRef::library("r.1"), ItemKind::artist, "June Lake", "");
    grid.setItems({playlist, artist});
    // The playlist menu offers Play and Shuffle, and triggering Shuffle sends a shuffled
    // PlayCollection for that playlist. The artist at index 1 and the out-of-range indices 2 and
    // -1 all give no menu.
    const std::unique_ptr<QMenu> menu = grid.menuAt(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Play"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Shuffle"));
    menu->actions()[1]->trigger();
    ASSERT_EQ(store.sent.size(), 1u);
    const auto& shuffle = std::get<Action::PlayCollection>(store.sent[0].value);
    EXPECT_EQ(shuffle.collection, playlist);
    EXPECT_TRUE(shuffle.shuffled);
    EXPECT_EQ(grid.menuAt(1), nullptr);
    EXPECT_EQ(grid.menuAt(2), nullptr);
    EXPECT_EQ(grid.menuAt(-1), nullptr);
}

TEST(TileGridCovers, ACachedCoverShowsAtOnceAndAReusedSlotDropsALateOne)
{
    test::CoverServer server;
    ArtworkLoader loader;
    RecordingStore store;
    // The grid here uses the real clock, because these tests only wait for covers and never time
    // keystrokes.
    TileGrid grid(store, loader, [] { return std::chrono::steady_clock::now(); });
    grid.resize(1000, 600);
    const std::string red = server.coverTemplate("ff0000");
    // The second argument makes the server hold this cover until release(), so its load stays in
    // flight.
    const std::string late = server.coverTemplate("00ff00", true);
    // Builds the same relative URL at coverPixels that the grid asks the loader for, so the test's
    // loads and the grid's meet on one key.
    const auto url = [](const std::string& coverTemplate) {
        return QUrl(QString::fromStdString(
            ArtworkRef(coverTemplate, std::nullopt, std::nullopt).url(TileGrid::coverPixels)->relative()));
    };
    // Loading red first puts it in the loader's cache before the grid sees any items.
    ASSERT_TRUE(QCoro::waitFor(loader.image(url(red), TileGrid::coverPixels)));

    grid.setItems({album("Cached", red), album("Late", late)});
    // The first paint already shows the cached cover, filling its square inside the hairline.
    const QImage painted = grid.viewport()->grab().toImage();
    // The cover square starts at the tile's top-left corner. Its corner pixels differ from red,
    // while one pixel in from the corner is red.
    const QRect square(grid.tileLayout().rectFor(0).topLeft(), QSize(TileLayout::cover, TileLayout::cover));
    EXPECT_EQ(painted.pixelColor(square.center()), QColor(255, 0, 0));
    EXPECT_EQ(painted.pixelColor(square.topLeft() + QPoint(1, 1)), QColor(255, 0, 0));
    EXPECT_NE(painted.pixelColor(square.topLeft()), QColor(255, 0, 0));
    EXPECT_NE(painted.pixelColor(square.bottomRight()), QColor(255, 0, 0));
    EXPECT_EQ(grid.coverAt(0).pixelColor(0, 0), QColor(255, 0, 0));
    // No paint showed a blank tile while its cover sat in the cache.
    EXPECT_EQ(grid.blankWhileCached(), 0);
    EXPECT_TRUE(grid.coverAt(1).isNull());
    // Two requests: the preload of red and the grid's held load of the late cover.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.load() == 2; }, 60000));

    // The late tile's slot now shows another tile without artwork: its load stops, so the late
    // cover never lands there and, wanted by nobody any more, is not kept either.
    grid.setItems({album("Cached", red), album("Plain")});
    EXPECT_TRUE(grid.coverAt(1).isNull());
    server.release();
    // The test loads the late cover itself, and a third request proves the grid's dropped image
    // was not cached.
    ASSERT_TRUE(QCoro::waitFor(loader.image(url(late), TileGrid::coverPixels)));
    EXPECT_EQ(server.requests.load(), 3);
    // Lets any queued delivery of the late image run before checking that slot 1 is still empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.coverAt(1).isNull());
    EXPECT_EQ(grid.coverAt(0).pixelColor(0, 0), QColor(255, 0, 0));
}

// Another view asked for the same cover first, so the loader holds the image before the grid's own
// load hears of it: a paint in between shows the tile blank although its cover is cached, and the
// reopen benchmark counts that paint.
TEST(TileGridCovers, APaintBeforeACachedCoverReachesItsTileCountsAsBlankWhileCached)
{
    test::CoverServer server;
    ArtworkLoader loader;
    RecordingStore store;
    TileGrid grid(store, loader, [] { return std::chrono::steady_clock::now(); });
    grid.resize(1000, 600);
    const std::string late = server.coverTemplate("00ff00", true);
    const QUrl cover(
        QString::fromStdString(ArtworkRef(late, std::nullopt, std::nullopt).url(TileGrid::coverPixels)->relative()));
    // The counter is static and shared by every grid, so it is reset here before this test counts.
    TileGrid::paintedBlankWhileCached = 0;
    // Starts at -1, so a value still negative shows the other view never reached its repaint.
    int blankOnArrival = -1;
    // Stands in for the other view: its load starts first, and on arrival it repaints the grid
    // before the grid's own load can deliver the same image.
    const auto otherView = [&]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QImage>> load = loader.image(cover, TileGrid::coverPixels);
        const std::optional<QImage> image = co_await std::move(load);
        EXPECT_TRUE(image.has_value());
        grid.viewport()->repaint();
        blankOnArrival = TileGrid::paintedBlankWhileCached;
    };
    QCoro::Task<> otherLoad = otherView();

    grid.setItems({album("Late", late)});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, 60000));
    EXPECT_EQ(TileGrid::paintedBlankWhileCached, 0);
    // One download serves both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.load() == 1; }, 60000));
    server.release();
    // Drives the other view's coroutine until its repaint has run and blankOnArrival is set.
    QCoro::waitFor(std::move(otherLoad));
    EXPECT_GT(blankOnArrival, 0);

    // Once the grid's own load lands, the tile shows the cover and no paint counts any more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.coverAt(0).isNull(); }, 60000));
    // Counting again from zero: with the cover now in the tile, a repaint adds nothing.
    TileGrid::paintedBlankWhileCached = 0;
    grid.viewport()->repaint();
    EXPECT_EQ(TileGrid::paintedBlankWhileCached, 0);
    EXPECT_EQ(server.requests.load(), 1);
}

TEST(TileGridCovers, AFlingLoadsOnlyTheCoversWhereItStops)
{
    test::CoverServer server;
    ArtworkLoader loader;
    RecordingStore store;
    auto now = std::chrono::steady_clock::time_point(1h);
    TileGrid grid(store, loader, [&now] { return now; });
    grid.resize(1000, 600);
    std::vector<Collection> albums;
    // The index as six hex digits gives each album its own cover URL, so every cover loaded is its
    // own request.
    for (int n = 0; n < 200; ++n)
        albums.push_back(album("Album " + std::to_string(n),
                               server.coverTemplate(QString::number(n, 16).rightJustified(6, u'0').toStdString())));
    grid.setItems(albums);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, 60000));
    // Five columns make every row hold five tiles, which turns rows into cover indices: rows 0 to
    // 2 are 0 to 14, and rows 22 to 25 are 110 to 129.
    ASSERT_EQ(grid.tileLayout().columns, 5);
    // Covers arrive in any order: a test counts requests only once every cover it expects is in.
    const auto coversLoaded = [&grid](int first, int last) {
        for (int index = first; index <= last; ++index)
            if (grid.coverAt(index).isNull())
                return false;
        return true;
    };

    // At rest the visible rows 0 to 2 load at once.
    EXPECT_EQ(grid.blankWhileCached(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coversLoaded(0, 14); }, 60000));
    EXPECT_EQ(server.requests.load(), 15);

    // 6000 pixels a second from an 8 ms clock down to rows 22 to 25: nothing loads on the way.
    for (int position = 48; position <= 4800; position += 48) {
        now += 8ms;
        grid.verticalScrollBar()->setValue(position);
        EXPECT_EQ(grid.blankWhileCached(), 0);
    }
    // Tile 110 is already in view at the stop, yet it has no cover until the pace has settled.
    EXPECT_TRUE(grid.coverAt(110).isNull());

    // Once the fling has stopped, the tiles it stopped on load, and only they.
    now += ScrollPace::window;
    EXPECT_EQ(grid.blankWhileCached(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coversLoaded(110, 129); }, 60000));
    // 15 at rest plus the 20 tiles of rows 22 to 25 makes 35. Album 60, passed on the way down,
    // was never fetched.
    EXPECT_EQ(server.requests.load(), 35);
    EXPECT_FALSE(
        loader.cached(QUrl(QString::fromStdString(albums[60].artwork()->url(TileGrid::coverPixels)->relative()))));
}

TEST_F(TileGridTest, EveryTileIsAnAccessibleButtonThatOpensItsCollection)
{
    grid.resize(1000, 500);
    grid.show();
    QAccessibleInterface* tiles = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(tiles->childCount(), 4);
    for (int index = 0; index < 4; ++index) {
        QAccessibleInterface* tile = tiles->child(index);
        ASSERT_NE(tile, nullptr);
        const Collection& item = grid.items()[static_cast<std::size_t>(index)];
        EXPECT_EQ(tile->role(), QAccessible::Button);
        EXPECT_EQ(tile->text(QAccessible::Name), QString::fromStdString(item.title() + ", " + item.subtitle()));
        EXPECT_EQ(tile->text(QAccessible::UserText), TileGridAccessibility::tileIdentifier());
        EXPECT_EQ(tile->parent(), tiles);
        EXPECT_EQ(tiles->indexOfChild(tile), index);
        // Asking twice must return the same interface, so a screen reader keeps one element per
        // tile.
        EXPECT_EQ(tile, tiles->child(index)) << "one element per tile";
        // tileRect is in viewport coordinates, so it is mapped through the viewport to compare
        // with the screen rectangle the interface reports.
        const QRect onScreen(grid.viewport()->mapToGlobal(grid.tileRect(index).topLeft()), grid.tileRect(index).size());
        EXPECT_EQ(tile->rect(), onScreen);
        EXPECT_EQ(tiles->childAt(onScreen.center().x(), onScreen.center().y()), tile);
    }
    // Index 4 is one past the four tiles and gives no element.
    EXPECT_EQ(tiles->child(4), nullptr);

    QAccessibleInterface* third = tiles->child(2);
    ASSERT_NE(third->actionInterface(), nullptr);
    EXPECT_EQ(third->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // Pressing the third tile's only action navigates like a click on it.
    third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(store.sent[0].value).route, Route(Route::Collection{grid.items()[2]}));

    // A shorter list: the elements past its end are no longer valid tiles.
    grid.setItems({album("Only")});
    EXPECT_EQ(tiles->childCount(), 1);
    // The old third element is kept so the test can see that the shorter list invalidated it.
    EXPECT_FALSE(third->isValid());
    EXPECT_EQ(tiles->child(0)->text(QAccessible::Name), QStringLiteral("Only, Artist of Only"));
}

TEST_F(TileGridTest, TabMarksTheFirstTileInViewAndArrowsAndReturnWorkFromThere)
{
    grid.resize(1000, 500);
    grid.show();
    const TileLayout layout = grid.tileLayout();
    ASSERT_EQ(layout.columns, 5);
    std::vector<Collection> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(album("Item " + std::to_string(i)));
    grid.setItems(many);
    // The grid is grabbed before focus, so the outline is the only difference to look for.
    const QImage unfocused = grid.grab().toImage();

    QFocusEvent byTab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&grid, &byTab);
    EXPECT_EQ(grid.selected(), 0);
    EXPECT_NE(grid.grab().toImage(), unfocused) << "the chosen tile is outlined";

    // Right steps by one, and Down steps by a row of five: 1 to 6, then to 11, the last tile.
    test::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid.selected(), 1);
    test::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid.selected(), 6);
    test::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid.selected(), 11);
    test::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid.selected(), 11) << "nothing past the end";
    grid.setItems([&] {
        std::vector<Collection> fewer(many.begin(), many.begin() + 9);
        return fewer;
    }());
    // With nine tiles, four Rights reach index 4. Down would be 9, which does not exist, so the
    // chosen tile becomes 8, the last one.
    QCoreApplication::sendEvent(&grid, &byTab);
    test::keyClick(grid, Qt::Key_Right);
    test::keyClick(grid, Qt::Key_Right);
    test::keyClick(grid, Qt::Key_Right);
    test::keyClick(grid, Qt::Key_Right);
    test::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid.selected(), 8) << "down below a short last row goes to its last tile";
    grid.setItems(many);
    // Back to twelve tiles: Tab picks 0, and the moves go to 1, 6, 11, back up to 6 and left to 5.
    // Return then opens many[5].
    QCoreApplication::sendEvent(&grid, &byTab);
    test::keyClick(grid, Qt::Key_Right);
    test::keyClick(grid, Qt::Key_Down);
    test::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid.selected(), 11);
    test::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid.selected(), 6);
    test::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid.selected(), 5);
    test::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::Navigate>(store.sent[0].value).route, Route(Route::Collection{many[5]}));

    // Focus that comes any other way chooses nothing.
    grid.setItems({album("Abbey Road")});
    QFocusEvent otherwise(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&grid, &otherwise);
    EXPECT_EQ(grid.selected(), std::nullopt);
}

// A page key moves the chosen tile by the rows the view shows whole, in its column, and stops at
// the top row or on the last tile.
TEST_F(TileGridTest, PageKeysMoveByTheRowsInViewAndStopAtTheEnds)
{
    grid.resize(1000, 500);
    grid.show();
    ASSERT_EQ(grid.tileLayout().columns, 5);
    // 500 pixels hold two whole rows, so a page is two rows, or ten tiles.
    ASSERT_EQ(grid.viewport()->height() / (TileLayout::itemHeight + TileLayout::spacing), 2);
    std::vector<Collection> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(album(QStringLiteral("Tile%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()));
    grid.setItems(many);

    const struct {
        const char* name;
        int from;
        Qt::Key key;
        int chosen;
    } cases[] = {
        {"PageUp a page or more from the top", 27, Qt::Key_PageUp, 17},
        {"PageUp less than a page from the top", 7, Qt::Key_PageUp, 2},
        {"PageDown a page or more from the end", 7, Qt::Key_PageDown, 17},
        {"PageDown less than a page from the end", 23, Qt::Key_PageDown, 29},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A pause ends the typing before, so the title is a prefix of its own.
        now += 2s;
        type(QString::fromStdString(many[test.from].title()));
        ASSERT_EQ(grid.selected(), test.from);
        test::keyClick(grid, test.key);
        EXPECT_EQ(grid.selected(), test.chosen);
    }
}

// What a screen reader was told has the focus, by name.
std::vector<QString> announcedFocus;

// The first grid a process makes, made while accessibility is on: its element is a list of the
// tiles, and arrow keys announce the tile they move to. Empty when all is well.
std::string firstGridWithAccessibilityOn()
{
    // Qt turns accessibility on once the session's accessibility bus is there.
    QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
    // Problems are returned as text instead of asserted, because this runs in a child process that
    // reports only through its exit code and stderr.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 60000))
        return "accessibility never came on";
    // The handler is a plain function pointer that cannot capture, so what it records goes into
    // the global announcedFocus.
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::Focus && event->accessibleInterface())
            announcedFocus.push_back(event->accessibleInterface()->text(QAccessible::Name));
    });
    RecordingStore store;
    ArtworkLoader loader;
    QWidget window;
    // The window owns the grid as its child and deletes it, and the grid gets focus once that
    // window is active.
    auto* grid = new TileGrid(
        store, loader, [] { return std::chrono::steady_clock::now(); }, &window);
    grid->setItems({album("Abbey Road"), album("ABBA Gold"), album("Zebra")});
    window.resize(1000, 500);
    grid->resize(1000, 500);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, 60000))
        return "the window never became active";
    // Focus given this way chooses nothing, so the first Right picks tile 0 and the second moves
    // on to tile 1. Hence two announcements are expected.
    grid->setFocus(Qt::OtherFocusReason);
    // Drops any focus events raised while the window was shown and activated, so only the two
    // arrow moves are counted.
    announcedFocus.clear();
    test::keyClick(*grid, Qt::Key_Right);
    test::keyClick(*grid, Qt::Key_Right);

    std::string problems;
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(grid);
    if (!element || element->role() != QAccessible::List || element->childCount() != 3)
        problems += "the grid is not a list of its three tiles; ";
    QAccessibleInterface* focus = element ? element->focusChild() : nullptr;
    if (!focus || focus->text(QAccessible::Name) != QStringLiteral("ABBA Gold, Artist of ABBA Gold"))
        problems += "the focused element is not the second tile; ";
    if (announcedFocus != std::vector<QString>{QStringLiteral("Abbey Road, Artist of Abbey Road"),
                                               QStringLiteral("ABBA Gold, Artist of ABBA Gold")})
        problems += "the arrows announced " +
                    QStringList(announcedFocus.begin(), announcedFocus.end()).join(" | ").toStdString() + "; ";
    return problems;
}

TEST(TileGridAccessibility, TheFirstGridMadeWithAccessibilityOnIsAListWhoseArrowsAnnounceTiles)
{
    // In a process of its own, so this grid is the first one made, on the X server the tests run
    // with: the headless platform has no accessibility to turn on.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    // The threadsafe style re-runs the test binary in the child, so the grid made there is the
    // first of its process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set before the child starts, so it inherits them: Qt there uses xcb and keeps accessibility
    // on.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // The child writes its problems to stderr and leaves with std::_Exit, which skips exit
    // handlers and static destructors. Exit code 0 means no problems, and the empty pattern
    // accepts any stderr.
    EXPECT_EXIT(
        {
            const std::string problems = firstGridWithAccessibilityOn();
            std::fputs(problems.c_str(), stderr);
            std::_Exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qf
