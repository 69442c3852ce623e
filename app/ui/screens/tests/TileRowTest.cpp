#include "app/ui/screens/TileRow.h"
#include "app/ui/frame/Tile.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/testing/RecordingStore.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

std::vector<std::string> tileTitles(const TileRow& row)
{
    std::vector<std::string> titles;
    for (const Tile* tile : row.widget()->findChildren<Tile*>())
        titles.push_back(tile->item().title());
    return titles;
}

TEST(TileRow, MakesTheTilesItShowsAndTheRestAsItScrolls)
{
    RecordingStore store;
    TileRow row(store, 160, 24, Qt::AlignTop);
    row.resize(600, 260);
    row.show();
    std::vector<Collection> items;
    std::vector<std::string> titles;
    for (int i = 0; i < 60; ++i) {
        titles.push_back("Shelf " + std::to_string(i));
        items.push_back(test::collection(titles.back()));
    }
    row.setItems(items);
    QCoreApplication::processEvents();
    // 600 pixels show four tiles of 160 with 24 between them; one more stands ready.
    EXPECT_EQ(tileTitles(row), std::vector<std::string>(titles.begin(), titles.begin() + 5));

    for (std::size_t step = 0; step < 4 * titles.size() && tileTitles(row).size() < titles.size(); ++step) {
        row.horizontalScrollBar()->setValue(row.horizontalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(tileTitles(row).size(), titles.size()) << tileTitles(row).back();
    EXPECT_EQ(tileTitles(row), titles);

    // A new list starts again from its first tiles.
    row.setItems({items.begin(), items.begin() + 2});
    EXPECT_EQ(tileTitles(row), std::vector<std::string>(titles.begin(), titles.begin() + 2));
}

// A wheel turned over the row's viewport, as the window system hands it on.
bool wheel(TileRow& row, QPoint angle)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, row.viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(row.viewport(), &event);
    return event.isAccepted();
}

TEST(TileRow, ASidewaysScrollMovesTheRowAndAnUpAndDownOneIsLeftToThePage)
{
    RecordingStore store;
    TileRow row(store, 160, 24, Qt::AlignTop);
    row.resize(600, 260);
    row.show();
    std::vector<Collection> items;
    for (int i = 0; i < 20; ++i)
        items.push_back(test::collection("Shelf " + std::to_string(i)));
    row.setItems(items);
    // The strip is laid out over a few passes of the event loop.
    for (int pass = 0; pass < 100 && row.horizontalScrollBar()->maximum() == 0; ++pass)
        QCoreApplication::processEvents();
    ASSERT_GT(row.horizontalScrollBar()->maximum(), 0);

    EXPECT_FALSE(wheel(row, {0, -120}));
    EXPECT_EQ(row.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(wheel(row, {-120, 0}));
    EXPECT_GT(row.horizontalScrollBar()->value(), 0);
}

TEST(TileRow, BeforeItIsShownItMakesTilesForItsWindowsWidth)
{
    RecordingStore store;
    std::vector<Collection> items;
    for (int i = 0; i < 60; ++i)
        items.push_back(test::collection("Shelf " + std::to_string(i)));

    QWidget window;
    window.resize(400, 300);
    auto* row = new TileRow(store, 160, 24, Qt::AlignTop, &window);
    row->setItems(items);
    // 400 pixels show three tiles of 160 with 24 between them; one more stands ready.
    EXPECT_EQ(tileTitles(*row).size(), 4U);

    // A window without a size yet is bounded by the screen.
    TileRow alone(store, 160, 24, Qt::AlignTop);
    alone.setItems(items);
    EXPECT_GT(tileTitles(alone).size(), 4U);
}

} // namespace
} // namespace qf
