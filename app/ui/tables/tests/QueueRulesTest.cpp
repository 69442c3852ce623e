/*
 * Tests the pure rules behind the queue table: RowDiff's edit scripts, the rows QueueRow builds
 * from a queue, the offset a drop row stands for, and how dragged ids travel as MIME data. The
 * apply helper replays a script on a copy of the rows and checks the order the table needs: all
 * removals first, from the highest offset down, then insertions from the lowest offset up, each
 * taking its value from the target at that offset. Random rounds use seeded engines, so every
 * failing round repeats exactly.
 */
#include "app/ui/tables/QueueDrop.h"
#include "app/ui/tables/QueueRow.h"
#include "app/ui/tables/RowDiff.h"
#include "app/ui/tables/tests/TableFixtures.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Applies a script the way the table does, checking its order on the way.
template <class Row>
std::vector<Row> apply(std::vector<Row> rows, const std::vector<Row>& target, const std::vector<RowDiff::Edit>& script)
{
    // inserting records that an insertion has been seen; last holds the previous edit's offset,
    // with 0 also standing for "no removal yet".
    bool inserting = false;
    std::size_t last = 0;
    for (const RowDiff::Edit& edit : script) {
        if (edit.kind == RowDiff::Edit::Kind::remove) {
            EXPECT_FALSE(inserting) << "removals come first";
            // Going downward keeps the remaining removal offsets valid, because erasing a higher
            // row never shifts a lower one.
            EXPECT_TRUE(last == 0 || edit.offset < last) << "removals go from the highest offset down";
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(edit.offset));
        } else {
            EXPECT_TRUE(!inserting || edit.offset > last) << "insertions go from the lowest offset up";
            inserting = true;
            // Taking target[edit.offset] works because insertions go upward: by then every row
            // above the offset already matches the target. For [1,3] to [1,2,3], the script
            // inserts at offset 1 the value target[1] = 2.
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(edit.offset), target[edit.offset]);
        }
        last = edit.offset;
    }
    return rows;
}

TEST(RowDiff, ScriptsTurnRandomListsIntoTheirTargetsWithFewEdits)
{
    RandomEngine random(7);
    for (int round = 0; round < 300; ++round) {
        // Up to 40 values drawn from only ten digits, so repeated values are common and the diff
        // must cope with them.
        std::vector<int> before(std::uniform_int_distribution<int>(0, 40)(random));
        for (int& value : before)
            value = std::uniform_int_distribution<int>(0, 9)(random);
        std::vector<int> after = before;
        const int changes = std::uniform_int_distribution<int>(0, 6)(random);
        for (int c = 0; c < changes; ++c) {
            if (!after.empty() && random() % 2 == 0) {
                after.erase(after.begin() + static_cast<std::ptrdiff_t>(random() % after.size()));
            } else {
                after.insert(after.begin() + static_cast<std::ptrdiff_t>(random() % (after.size() + 1)),
                             std::uniform_int_distribution<int>(0, 9)(random));
            }
        }
        const auto script = RowDiff::script(before, after);
        EXPECT_EQ(apply(before, after, script), after) << "round " << round;
        // Myers is minimal: never more edits than the changes made.
        EXPECT_LE(script.size(), static_cast<std::size_t>(changes)) << "round " << round;
    }
}

TEST(RowDiff, LargeDifferencesStillGiveAWorkingScript)
{
    // Disjoint lists of 3000 and 2500 values: every row must go and every row must come, a large
    // edit distance for the script.
    std::vector<int> before(3000);
    std::vector<int> after(2500);
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = static_cast<int>(i);
    for (std::size_t i = 0; i < after.size(); ++i)
        after[i] = static_cast<int>(100000 + i);
    EXPECT_EQ(apply(before, after, RowDiff::script(before, after)), after);
    EXPECT_TRUE(RowDiff::script(before, before).empty());
}

TEST(QueueRow, BlocksAndHeaders)
{
    RandomEngine random(1);
    // An empty queue still gives the "Next up" header alone; a user-queued entry adds a "Playing
    // next" header above it, and "Next up" still follows even with no other entries.
    EXPECT_EQ(QueueRow::rows({}), (std::vector<QueueRow>{{QueueRow::Header{"Next up", "queue-next-up"}}}));

    const QueueEntry mine = test::queueEntry("Mine", true, random);
    const QueueEntry other = test::queueEntry("Other", false, random);
    EXPECT_EQ(QueueRow::rows({mine}), (std::vector<QueueRow>{{QueueRow::Header{"Playing next", "queue-playing-next"}},
                                                             {mine},
                                                             {QueueRow::Header{"Next up", "queue-next-up"}}}));
    const auto rows = QueueRow::rows({mine, other});
    ASSERT_EQ(rows.size(), 4u);
    // With one entry of each kind the rows are header, mine, header, other, so the other entry is
    // at index 3.
    EXPECT_EQ(*rows[3].entry(), other);
}

TEST(QueueRow, RandomQueueChangesGiveTheNewRowsAndSameShapeChangesInsertNothing)
{
    RandomEngine random(11);
    for (int round = 0; round < 200; ++round) {
        std::vector<QueueEntry> queue;
        const int mine = std::uniform_int_distribution<int>(0, 4)(random);
        const int rest = std::uniform_int_distribution<int>(0, 30)(random);
        for (int i = 0; i < mine; ++i)
            queue.push_back(test::queueEntry("m" + std::to_string(i), true, random));
        for (int i = 0; i < rest; ++i)
            queue.push_back(test::queueEntry("r" + std::to_string(i), false, random));
        const std::vector<QueueRow> before = QueueRow::rows(queue);

        std::vector<QueueEntry> changed = queue;
        if (round % 2 == 0 && rest >= 2) {
            // Same shape: two entries of the rest swap places.
            std::swap(changed[static_cast<std::size_t>(mine)], changed.back());
            const std::vector<QueueRow> after = QueueRow::rows(changed);
            EXPECT_TRUE(QueueRow::sameShape(before, after));
        } else {
            // A shape change: one removed, one queued by the user.
            if (!changed.empty()) {
                changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(random() % changed.size()));
            }
            // Removing an entry and queueing one by the user at the front can add the "Playing
            // next" header, so the script must insert and remove header rows as well as entries.
            changed.insert(changed.begin(), test::queueEntry("new", true, random));
            const std::vector<QueueRow> after = QueueRow::rows(changed);
            EXPECT_EQ(apply(before, after, RowDiff::script(before, after)), after) << "round " << round;
        }
    }
}

TEST(QueueDrop, OffsetsEitherSideOfTheNextUpHeaderAndRowZeroRefused)
{
    RandomEngine random(3);
    // Rows: 0 "Playing next", 1 m0, 2 m1, 3 "Next up", 4 r0, 5 r1, 6 r2.
    const auto rows = QueueRow::rows({test::queueEntry("m0", true, random), test::queueEntry("m1", true, random),
                                      test::queueEntry("r0", false, random), test::queueEntry("r1", false, random),
                                      test::queueEntry("r2", false, random)});
    ASSERT_EQ(rows.size(), 7u);
    // The offset is the number of entries, headers excluded, above the drop row: row 6 has m0, m1,
    // r0 and r1 above it, so 4; rows 3 and 4 both have 2; rows past the end clamp to all 5.
    EXPECT_EQ(QueueRow::offsetAbove(rows, 3), 2);
    EXPECT_EQ(QueueRow::offsetAbove(rows, 4), 2);
    EXPECT_EQ(QueueRow::offsetAbove(rows, 1), 0);
    EXPECT_EQ(QueueRow::offsetAbove(rows, 6), 4);
    EXPECT_EQ(QueueRow::offsetAbove(rows, 7), 5);
    EXPECT_EQ(QueueRow::offsetAbove(rows, 99), 5);

    // Row 0 and a drag marked as not the queue's own are refused; any other row, up to one past
    // the last, is accepted.
    EXPECT_FALSE(QueueDrop::accepts(true, 0));
    EXPECT_TRUE(QueueDrop::accepts(true, 1));
    EXPECT_TRUE(QueueDrop::accepts(true, 7));
    EXPECT_FALSE(QueueDrop::accepts(false, 3));
}

TEST(QueueDrop, CarriesUpperCaseIdsAndSkipsWhatDoesNotParse)
{
    RandomEngine random(5);
    const Uuid a = Uuid::random(random);
    const Uuid b = Uuid::random(random);
    std::unique_ptr<QMimeData> written(QueueDrop::write({a, b}));
    const QByteArray text = written->data(QStringLiteral("com.tolvane.quillfern.queue-row"));
    // Ids are written one per line, joined by a newline with none trailing, and in upper case.
    EXPECT_EQ(text, QByteArray::fromStdString(a.toString() + "\n" + b.toString()));
    EXPECT_EQ(text, text.toUpper());
    EXPECT_EQ(QueueDrop::read(*written), (std::vector<Uuid>{a, b}));

    QMimeData mixed;
    // Lines that are not ids, blank lines and short numbers are skipped, and the valid id between
    // them is kept.
    mixed.setData(QueueDrop::mimeType(), QByteArray::fromStdString("not-a-uuid\n" + b.toString() + "\n\n12345"));
    EXPECT_EQ(QueueDrop::read(mixed), (std::vector<Uuid>{b}));

    QMimeData foreign;
    foreign.setText(QString::fromStdString(a.toString()));
    // Plain text holding an id is not read; only data under the queue's MIME type counts.
    EXPECT_TRUE(QueueDrop::read(foreign).empty());
}

} // namespace
} // namespace qf
