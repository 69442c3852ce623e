/*
 * Tests the queue table widget over a recording store: how refresh turns each new queue into row
 * changes, what its context menu, keys and drops send, and where the current row goes as entries
 * leave. The fixture makes two user-queued entries and four others, so the rows are the "Playing
 * next" header, two entries, the "Next up" header and four more. Row numbers count headers but
 * queue indices count entries only, so row 4 holds queue[2]. ModelLog records what a refresh tells
 * the views, and store.sent holds each action the table dispatched.
 */
#include "app/ui/tables/QueueTable.h"
#include "app/ui/tables/QueueDrop.h"
#include "app/ui/tables/tests/Input.h"
#include "app/ui/tables/tests/TableFixtures.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAccessible>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

class QueueTableTest : public ::testing::Test {
protected:
    QueueTableTest()
    {
        for (int i = 0; i < 2; ++i)
            queue.push_back(test::queueEntry("Mine " + std::to_string(i), true, random));
        for (int i = 0; i < 4; ++i)
            queue.push_back(test::queueEntry("Next " + std::to_string(i), false, random));
        table.resize(360, 420);
        table.refresh(queue);
    }

    // Rows: 0 "Playing next", 1-2 mine, 3 "Next up", 4-7 the rest.
    void select(std::initializer_list<int> rows)
    {
        // Clears first, so the listed rows are exactly the selection.
        table.selectionModel()->clear();
        for (int row : rows)
            table.selectionModel()->select(table.queue().index(row), QItemSelectionModel::Select);
    }

    // Takes the clicked row, or nullopt for none, and lists the texts of the menu built for it.
    std::vector<std::string> menuTitles(std::optional<int> clicked)
    {
        std::vector<std::string> titles;
        for (QAction* action : table.prepareContextMenu(clicked).actions())
            titles.push_back(action->text().toStdString());
        return titles;
    }

    RandomEngine random{21};
    RecordingStore store;
    QueueTable table{store};
    std::vector<QueueEntry> queue;
};

TEST_F(QueueTableTest, RowsCarryTheirIdentifiers)
{
    QStringList ids;
    for (int row = 0; row < table.queue().rowCount(); ++row)
        ids << table.queue().index(row).data(QueueModel::identifierRole).toString();
    // Headers, user-queued entries and the rest each carry their own identifier for tests and
    // assistive tools.
    EXPECT_EQ(ids, (QStringList{"queue-playing-next", "queue-row-yours", "queue-row-yours", "queue-next-up",
                                "queue-row", "queue-row", "queue-row", "queue-row"}));
    EXPECT_EQ(table.queue().index(1).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Mine 0, Artist of Mine 0"));
    // Headers cannot be selected, and entries can be dragged.
    EXPECT_FALSE(table.queue().flags(table.queue().index(0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(table.queue().flags(table.queue().index(4)) & Qt::ItemIsDragEnabled);
}

TEST_F(QueueTableTest, SameShapeChangeIsOneDataChangeAndKeepsTheSelection)
{
    select({5});
    test::ModelLog log(table.queue());
    // queue[2] and queue[3] are rows 4 and 5: swapping them keeps the shape, so the model sends
    // one dataChanged and row 5 stays selected, now holding the other entry.
    std::swap(queue[2], queue[3]);
    table.refresh(queue);
    EXPECT_EQ(log.changed.size(), 1u);
    EXPECT_TRUE(log.inserted.empty());
    EXPECT_TRUE(log.removed.empty());
    EXPECT_EQ(*table.queue().entry(4), queue[2]);
    EXPECT_TRUE(table.selectionModel()->isRowSelected(5, {}));

    table.refresh(queue);
    EXPECT_EQ(log.changed.size(), 1u) << "an unchanged queue changes nothing";
}

TEST_F(QueueTableTest, ShapeChangesAreInsertionsAndRemovalsOfTheChangedRowsOnly)
{
    select({6});
    test::ModelLog log(table.queue());
    // The last user-queued entries are gone: their header and rows leave, nothing else moves.
    const std::vector<QueueEntry> rest(queue.begin() + 2, queue.end());
    table.refresh(rest);
    EXPECT_EQ(log.removed, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_TRUE(log.inserted.empty());
    EXPECT_EQ(log.resets, 0);
    EXPECT_EQ(table.queue().rows(), QueueRow::rows(rest));
    EXPECT_TRUE(table.selectionModel()->isRowSelected(3, {})) << "the selected entry moved up with its row";
    EXPECT_EQ(table.selectedIDs(), std::unordered_set<Uuid>{queue[4].id});

    // The first user-queued entry: header and entry inserted at the top.
    std::vector<QueueEntry> queued = rest;
    queued.insert(queued.begin(), test::queueEntry("Queued", true, random));
    table.refresh(queued);
    // The new user-queued entry brings back its header, inserted as rows 0 and 1 with nothing else
    // touched.
    EXPECT_EQ(log.inserted, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(table.queue().rows(), QueueRow::rows(queued));
}

TEST_F(QueueTableTest, RandomQueueChangesEndInTheNewRows)
{
    for (int round = 0; round < 100; ++round) {
        // Each round changes the previous round's queue, so the table must follow a chain of
        // refreshes, not one step from a fixed start.
        std::vector<QueueEntry> next = queue;
        const int changes = std::uniform_int_distribution<int>(1, 5)(random);
        for (int c = 0; c < changes; ++c) {
            if (!next.empty() && random() % 2 == 0) {
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(random() % next.size()));
            } else {
                const bool mine = random() % 3 == 0;
                next.insert(next.begin() + static_cast<std::ptrdiff_t>(random() % (next.size() + 1)),
                            test::queueEntry("e" + std::to_string(round), mine, random));
            }
        }
        table.refresh(next);
        ASSERT_EQ(table.queue().rows(), QueueRow::rows(next)) << "round " << round;
        queue = next;
    }
}

TEST_F(QueueTableTest, EmptyQueueShowsOnlyNextUp)
{
    // With an empty queue only the "Next up" header remains, so neither the context menu nor
    // Delete has an entry to act on.
    table.refresh({});
    ASSERT_EQ(table.queue().rowCount(), 1);
    EXPECT_EQ(table.queue().index(0).data().toString(), QStringLiteral("Next up"));
    EXPECT_TRUE(table.prepareContextMenu(0).isEmpty());
    test::keyClick(table, Qt::Key_Delete);
    EXPECT_TRUE(store.sent.empty());
}

// As the songs play, the queue runs out from the front: the current row follows the songs left and
// never becomes a header, and with none left the table has the focus itself, as a screen reader hears it.
TEST_F(QueueTableTest, AQueueThatRunsOutLeavesNoHeaderCurrent)
{
    table.show();
    table.activateWindow();
    // Focus and the accessible focus child are checked below, so the window must be active before
    // the loop starts.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table, 60000));
    table.setFocus(Qt::TabFocusReason);
    table.setCurrentIndex(table.queue().index(7));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&table);
    ASSERT_NE(element, nullptr);
    for (std::size_t played = 1; played <= queue.size(); ++played) {
        // Each pass drops one more entry from the front, as if it had played; after the last pass
        // the queue is empty.
        table.refresh(std::vector<QueueEntry>(queue.begin() + static_cast<std::ptrdiff_t>(played), queue.end()));
        const QModelIndex current = table.currentIndex();
        // A valid current index must be an entry row, never a header.
        EXPECT_TRUE(!current.isValid() || table.queue().entry(current.row())) << played << " played";
        QAccessibleInterface* focus = element->focusChild();
        EXPECT_TRUE(focus == nullptr || focus->text(QAccessible::Name) != QStringLiteral("Next up")) << played;
    }
    EXPECT_FALSE(table.currentIndex().isValid());
    EXPECT_TRUE(table.hasFocus());
}

TEST_F(QueueTableTest, ContextMenuByClickedRowAndSelection)
{
    // A row of the rest offers Play Next and Remove, a user-queued row only Remove, and a header
    // or no row offers nothing.
    EXPECT_EQ(menuTitles(4), (std::vector<std::string>{"Play Next", "Remove"}));
    EXPECT_EQ(menuTitles(1), (std::vector<std::string>{"Remove"}));
    EXPECT_TRUE(menuTitles(3).empty()) << "a header";
    EXPECT_TRUE(menuTitles(std::nullopt).empty());

    // A click inside a selection of three acts on all three; outside it, on the clicked entry alone.
    select({4, 5, 6});
    // Row 5 is inside the selection of rows 4 to 6, so Play Next moves all three entries, queue[2]
    // to queue[4], to offset 0.
    table.prepareContextMenu(5).actions().constFirst()->trigger();
    ASSERT_EQ(store.sent.size(), 1u);
    const auto& move = std::get<Action::MoveInQueue>(store.sent[0].value);
    EXPECT_EQ(move.toOffset, 0);
    EXPECT_EQ(std::set<Uuid>(move.ids.begin(), move.ids.end()),
              (std::set<Uuid>{queue[2].id, queue[3].id, queue[4].id}));

    store.sent.clear();
    // Row 7 is outside the selection, so Remove acts on its own entry, queue[5], alone.
    table.prepareContextMenu(7).actions().constLast()->trigger();
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::RemoveFromQueue>(store.sent[0].value).id, queue[5].id);
}

TEST_F(QueueTableTest, BackspaceAndDeleteRemoveTheSelectedEntries)
{
    select({2, 6});
    // Rows 2 and 6 hold queue[1] and queue[4]; the table sends one RemoveFromQueue per selected
    // entry.
    test::keyClick(table, Qt::Key_Backspace);
    ASSERT_EQ(store.sent.size(), 2u);
    std::set<Uuid> removed;
    for (const Action& action : store.sent)
        removed.insert(std::get<Action::RemoveFromQueue>(action.value).id);
    EXPECT_EQ(removed, (std::set<Uuid>{queue[1].id, queue[4].id}));

    store.sent.clear();
    select({7});
    test::keyClick(table, Qt::Key_Delete);
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_EQ(std::get<Action::RemoveFromQueue>(store.sent[0].value).id, queue[5].id);
}

// Once the store has taken out the song deleted with the keyboard, the song that took its row is
// current; at the end, the song above.
TEST_F(QueueTableTest, AfterDeleteTheSongInTheDeletedRowIsCurrent)
{
    // Rows 4 to 7 hold "Next 0" to "Next 3": deleting row 4 or 5 leaves the following song in that
    // row, and deleting the last row, 7, leaves "Next 2" in row 6 as current.
    const struct {
        const char* name;
        int row;
        std::string current;
    } cases[] = {
        {"a header above", 4, "Next 1"},
        {"a song above", 5, "Next 2"},
        {"the last row", 7, "Next 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Refreshing with the full queue first brings back the row the previous case removed.
        table.refresh(queue);
        select({test.row});
        table.setCurrentIndex(table.queue().index(test.row));
        test::keyClick(table, Qt::Key_Delete);
        std::vector<QueueEntry> rest = queue;
        // The removed id is read back from the action the table just sent, so the refresh mirrors
        // what the store would do.
        std::erase_if(rest, [&](const QueueEntry& entry) {
            return entry.id == std::get<Action::RemoveFromQueue>(store.sent.back().value).id;
        });
        ASSERT_EQ(rest.size(), queue.size() - 1);
        table.refresh(rest);
        const QueueEntry* current = table.queue().entry(table.currentIndex().row());
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->track.title(), test.current);
    }
}

TEST_F(QueueTableTest, DropsMoveTheDraggedIdsToTheOffsetAboveTheDropRow)
{
    // The drag carries queue[2], the first entry below "Next up", at row 4.
    std::unique_ptr<QMimeData> dragged(QueueDrop::write({queue[2].id}));
    // The first "Next up" entry dropped just above the third: two entries above it, itself included.
    EXPECT_TRUE(table.acceptDrop(*dragged, true, 6));
    // Just above and just below the "Next up" header land at one offset.
    EXPECT_TRUE(table.acceptDrop(*dragged, true, 3));
    EXPECT_TRUE(table.acceptDrop(*dragged, true, 4));
    EXPECT_TRUE(table.acceptDrop(*dragged, true, 8)) << "below the last row";
    std::vector<std::int64_t> offsets;
    for (const Action& action : store.sent) {
        const auto& move = std::get<Action::MoveInQueue>(action.value);
        EXPECT_EQ(move.ids, std::vector<Uuid>{queue[2].id});
        offsets.push_back(move.toOffset);
    }
    // Drop row 6 has 4 entries above it, queue[2] itself included; rows 3 and 4 both have 2; row
    // 8, past the last row, has all 6.
    EXPECT_EQ(offsets, (std::vector<std::int64_t>{4, 2, 2, 6}));

    store.sent.clear();
    // Row 0, a drag from outside and data that yields no id are all refused and send nothing.
    EXPECT_FALSE(table.acceptDrop(*dragged, true, 0));
    EXPECT_FALSE(table.acceptDrop(*dragged, false, 5)) << "a foreign drag";
    QMimeData unreadable;
    unreadable.setData(QueueDrop::mimeType(), "garbage");
    EXPECT_FALSE(table.acceptDrop(unreadable, true, 5));
    EXPECT_TRUE(store.sent.empty());
}

TEST_F(QueueTableTest, DropRowFollowsThePointerAcrossARowsMiddle)
{
    table.show();
    const QRect entry = table.visualRect(table.queue().index(4));
    // Five pixels above a row's centre drops at that row, five below it at the next row, and a
    // point below the last row drops at rowCount.
    EXPECT_EQ(table.dropRow(entry.center() - QPoint(0, 5)), 4);
    EXPECT_EQ(table.dropRow(entry.center() + QPoint(0, 5)), 5);
    EXPECT_EQ(table.dropRow(QPoint(10, table.viewport()->height() - 2)), table.queue().rowCount());
}

} // namespace
} // namespace qf
