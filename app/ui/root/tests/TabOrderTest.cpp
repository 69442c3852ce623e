/*
 * Tests the keyboard order. `TabOrder::controls` is checked on a hand-built grid, and real Tab
 * rounds are checked through a fully populated RootView. ScreenRig fills a RecordingStore, shows a
 * 1100×800 view on one route, and `round()` presses Tab from the first sidebar item, collecting
 * each focused widget until focus comes back to the start. The expected orders run from the top
 * down, line by line and left to right. On Home, each shelf of tiles is one Tab stop that arrow
 * keys move along.
 */
#include "app/ui/root/TabOrder.h"

#include "app/ui/frame/Tile.h"
#include "app/ui/root/RootView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/SidebarItem.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/testing/RecordingStore.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

// An object name, else the class name, else "(none)" for no widget, so an empty focus still
// prints.
QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

std::vector<QString> namesOf(const std::vector<QWidget*>& widgets)
{
    std::vector<QString> names;
    for (const QWidget* widget : widgets)
        names.push_back(nameOf(widget));
    return names;
}

TEST(TabOrder, ReadsLineByLineFromTheTopAndSkipsWhatTabCannotReach)
{
    QWidget area;
    auto* grid = new QGridLayout(&area);
    // Fixed sizes make the line positions predictable.
    const auto button = [&area](const char* name, QSize size = {80, 24}) {
        auto* made = new QPushButton(QString::fromLatin1(name), &area);
        made->setObjectName(QString::fromLatin1(name));
        made->setFixedSize(size);
        return made;
    };
    // Made bottom line first and right to left, as a screen that adds controls later would.
    grid->addWidget(button("below-right"), 2, 1);
    grid->addWidget(button("below-left"), 2, 0);
    // A taller control centred on the line above still reads with its line, after what is left of it.
    grid->addWidget(button("tall", {80, 60}), 1, 1, Qt::AlignVCenter);
    grid->addWidget(button("short"), 1, 0, Qt::AlignVCenter);
    // The nested pair is created second-then-first but laid out first-then-second, so the order
    // must follow position, not creation.
    auto* nested = new QWidget(&area);
    auto* inside = new QHBoxLayout(nested);
    auto* second = new QPushButton(QStringLiteral("second"), nested);
    second->setObjectName(QStringLiteral("inside-second"));
    auto* first = new QPushButton(QStringLiteral("first"), nested);
    first->setObjectName(QStringLiteral("inside-first"));
    inside->addWidget(first);
    inside->addWidget(second);
    grid->addWidget(nested, 0, 0, 1, 2);
    // A hidden, a disabled and a no-focus button, none of which Tab can reach, so none may appear.
    grid->addWidget(button("hidden"), 3, 0);
    grid->addWidget(button("disabled"), 3, 1);
    grid->addWidget(button("no-focus"), 4, 0);
    area.findChild<QWidget*>(QStringLiteral("hidden"))->hide();
    area.findChild<QWidget*>(QStringLiteral("disabled"))->setEnabled(false);
    area.findChild<QWidget*>(QStringLiteral("no-focus"))->setFocusPolicy(Qt::NoFocus);
    // Showing the widget lays it out, so the order can read real positions.
    area.resize(400, 400);
    area.show();

    EXPECT_EQ(namesOf(TabOrder::controls(area)),
              (std::vector<QString>{"inside-first", "inside-second", "short", "tall", "below-left", "below-right"}));
}

// Members are built in order, store then root, and the constructor body fills the store after the
// view exists; the `refresh` below is what applies that state.
struct ScreenRig {
    explicit ScreenRig(Route route)
    {
        store.current.auth = AuthStatus::authorized;
        store.current.libraryLoaded = true;
        store.current.library =
            Library{{test::song("Amber"), test::song("Birch")}, test::collections("Album", 3), {}, {}};
        store.current.home.recentlyPlayed = test::collections("Recent", 12);
        store.current.home.recommendations = test::collections("For you", 12);
        store.current.search.query = "a";
        store.current.search.library = {test::song("Amber")};
        store.current.search.libraryCollections = test::collections("Found", 3);
        store.current.search.catalogSongs = {test::song("Alder")};
        store.current.search.catalogCollections = test::collections("Catalog", 3);
        store.current.route = std::move(route);
        root.resize(1100, 800);
        root.refresh();
        root.show();
        root.activateWindow();
    }

    // The stops of one round of Tab, from the first sidebar item.
    std::vector<QWidget*> round()
    {
        std::vector<QWidget*> stops;
        // Tab focus reason, so widgets that react to keyboard focus behave as under a real Tab.
        root.sidebar().navigationItems().front()->setFocus(Qt::TabFocusReason);
        // 100 steps bound the walk if focus never returns to the first stop.
        for (int step = 0; step < 100; ++step) {
            stops.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The round stops on wrapping, so the first stop is recorded only once.
            if (QApplication::focusWidget() == stops.front())
                break;
        }
        return stops;
    }

    RecordingStore store;
    RootView root{store};
};

// An absent name gives `names.size()`, so a missing stop sorts last and fails the order check
// after it.
std::ptrdiff_t indexOf(const std::vector<QString>& names, const QString& name)
{
    return std::find(names.begin(), names.end(), name) - names.begin();
}

TEST(TabOrder, LibraryAndSearchTabAsTheyRead)
{
    ScreenRig library(Route{Route::Library{LibraryTab::songs}});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&library.root, 60000));
    const std::vector<QString> stops = namesOf(library.round());
    // The tabs, then the row above the table, then the table.
    const std::vector<QString> reading{"library-tab-songs", "library-tab-playlists", "shuffle-library",
                                       "sort-title",        "sort-dateAdded",        "song-table",
                                       "play-pause"};
    // Only relative order is checked: each named stop must come somewhere before the next one.
    for (std::size_t index = 1; index < reading.size(); ++index)
        EXPECT_LT(indexOf(stops, reading[index - 1]), indexOf(stops, reading[index]))
            << reading[index - 1].toStdString() << " before " << reading[index].toStdString();

    ScreenRig search(Route{Route::Search{}});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&search.root, 60000));
    std::vector<QWidget*> searchStops = search.round();
    // Only the stops after the search field belong to the results sections.
    const auto field = std::find_if(searchStops.begin(), searchStops.end(),
                                    [](QWidget* stop) { return nameOf(stop) == "search-field"; });
    ASSERT_NE(field, searchStops.end());
    // The upper section's tiles and songs, then the lower one's.
    std::vector<int> tops;
    for (auto stop = field; stop != searchStops.end(); ++stop) {
        if (nameOf(*stop) == "tile" || nameOf(*stop) == "song-table")
            tops.push_back((*stop)->mapTo(&search.root, QPoint()).y());
    }
    // One tile row and one table per section, two sections: 4 stops.
    ASSERT_EQ(tops.size(), 4u) << "one tile row and one table in each section";
    // Sorted tops mean Tab visits the sections and their parts from the top down.
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
}

TEST(TabOrder, AShelfIsOneStopAndArrowsMoveAlongItsTiles)
{
    ScreenRig home(Route{Route::Home{}});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&home.root, 60000));
    std::vector<QWidget*> stops = home.round();
    std::vector<Tile*> shelfStops;
    for (QWidget* stop : stops) {
        if (auto* tile = qobject_cast<Tile*>(stop))
            shelfStops.push_back(tile);
    }
    // Twelve collections per shelf still give one Tab stop each.
    ASSERT_EQ(shelfStops.size(), 2u) << "one stop per shelf";
    EXPECT_EQ(shelfStops[0]->item().title(), "Recent 0");
    EXPECT_EQ(shelfStops[1]->item().title(), "For you 0");

    // Right and Left walk the shelf, past the tiles made so far; Tab leaves it and comes back to
    // the tile last reached.
    shelfStops[0]->setFocus(Qt::TabFocusReason);
    // Eleven Right presses walk from "Recent 0" to "Recent 11".
    for (int step = 0; step < 11; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    auto* reached = qobject_cast<Tile*>(QApplication::focusWidget());
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(reached->item().title(), "Recent 11");
    QTest::keyClick(reached, Qt::Key_Right);
    // Right on the last tile keeps focus where it is.
    EXPECT_EQ(QApplication::focusWidget(), reached) << "nothing past the end";
    QTest::keyClick(reached, Qt::Key_Left);
    reached = qobject_cast<Tile*>(QApplication::focusWidget());
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(reached->item().title(), "Recent 10");
    QTest::keyClick(reached, Qt::Key_Tab);
    // Tab leaves the shelf for the next one, whichever tile had focus.
    EXPECT_EQ(QApplication::focusWidget(), shelfStops[1]);
    QTest::keyClick(shelfStops[1], Qt::Key_Tab, Qt::ShiftModifier);
    // Shift+Tab returns to the tile last reached ("Recent 10"), not to the shelf's first tile.
    EXPECT_EQ(QApplication::focusWidget(), reached);
}

} // namespace
} // namespace qf
