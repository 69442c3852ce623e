/*
 * Tests the song table over a recording store: its columns and look, how refresh reports a change
 * of playing track, its context menu and keys, type-select by title, and what it paints. The
 * fixture builds a four-column table and twelve test songs; play puts a track into the store's
 * playback state and refreshes with the same list, so only the playing track differs. Tests read
 * store.sent for dispatched actions, store.stagings and store.artistLookups for other store calls,
 * and compare grabbed pixels with Theme colours.
 */
#include "app/ui/tables/SongTable.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/tables/SongCellDelegate.h"
#include "app/ui/tables/TitleTypeSelect.h"
#include "app/ui/tables/tests/Input.h"
#include "app/ui/tables/tests/TableFixtures.h"
#include "app/ui/testing/RecordingStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qf {
namespace {

class SongTableTest : public ::testing::Test {
protected:
    SongTableTest()
    {
        table.resize(900, 600);
        tracks = test::songs(12);
    }

    void play(const Track& track)
    {
        // Copies the current state, so only the playing track changes between calls.
        AppState state = store.current;
        state.playback.current = track;
        store.setState(std::move(state));
        table.refresh(tracks, std::nullopt);
    }

    void select(std::initializer_list<int> rows)
    {
        table.selectionModel()->clear();
        for (int row : rows)
            table.selectionModel()->select(table.songs().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::vector<std::string> menuTitles(std::optional<int> clicked)
    {
        std::vector<std::string> titles;
        for (QAction* action : table.prepareContextMenu(clicked).actions())
            titles.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return titles;
    }

    RecordingStore store;
    SongTable table{store, true};
    std::vector<Track> tracks;
};

// Turns the logged dataChanged signals into row numbers and expects each signal to cover a single
// title cell.
std::vector<int> changedRows(const test::ModelLog& log)
{
    std::vector<int> rows;
    for (const auto& [topLeft, bottomRight] : log.changed) {
        EXPECT_EQ(topLeft, bottomRight) << "one cell per signal";
        EXPECT_EQ(topLeft.column(), 0) << "the title column only";
        rows.push_back(topLeft.row());
    }
    return rows;
}

TEST_F(SongTableTest, ColumnsAndLook)
{
    table.refresh(tracks, std::nullopt);
    EXPECT_EQ(table.objectName(), QStringLiteral("song-table"));
    EXPECT_EQ(table.accessibleName(), QStringLiteral("Songs"));
    EXPECT_EQ(table.songs().columnCount(), 4);
    // Rows are 28 pixels high; "3:05" is the time in minutes and seconds, and the accessible text
    // spells it out as 3 minutes 5 seconds after title, artist and album.
    EXPECT_EQ(table.rowHeight(0), 28);
    EXPECT_EQ(table.songs().index(3, 3).data().toString(), QStringLiteral("3:05"));
    EXPECT_EQ(table.songs().index(3, 2).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Song 3, Artist of Song 3, Album of Song 3, 3 minutes 5 seconds"));

    RecordingStore other;
    SongTable albumPage(other, false);
    albumPage.refresh(tracks, std::nullopt);
    // Built with false, the table has three columns and the time moves to column 2.
    EXPECT_EQ(albumPage.songs().columnCount(), 3);
    EXPECT_EQ(albumPage.songs().index(0, 2).data().toString(), QStringLiteral("3:05"));
}

// However wide the window, the time column keeps to its width and the title takes the rest.
TEST_F(SongTableTest, TheTimeColumnStopsGrowingInAWideWindow)
{
    table.refresh(tracks, std::nullopt);
    table.resize(2400, 600);
    table.show();
    QCoreApplication::processEvents();
    // The time column stays at 64 plus the delegate's gap between columns, while the title column
    // takes most of the 2400 pixels.
    EXPECT_EQ(table.columnWidth(3), 64 + SongCellDelegate::columnGap);
    EXPECT_GT(table.columnWidth(0), 700);
}

TEST_F(SongTableTest, PlayingTrackChangeRepaintsOnlyTheOldAndNewRows)
{
    play(tracks[2]);
    test::ModelLog log(table.songs());

    play(tracks[7]);
    // Only the old row 2 and the new row 7 are reported: the old row goes back to the text colour
    // and the new one takes the accent.
    EXPECT_EQ(changedRows(log), (std::vector<int>{2, 7}));
    EXPECT_EQ(table.songs().index(2, 0).data(Qt::ForegroundRole).value<QColor>(), Theme::text());
    EXPECT_EQ(table.songs().index(7, 0).data(Qt::ForegroundRole).value<QColor>(), Theme::accent());

    log.clear();
    table.refresh(tracks, std::nullopt);
    // The same list with the same playing track emits nothing.
    EXPECT_TRUE(log.changed.empty()) << "nothing changed, nothing repaints";

    AppState stopped = store.current;
    stopped.playback.current.reset();
    store.setState(stopped);
    table.refresh(tracks, std::nullopt);
    // Stopping playback repaints only the row that was playing, without a reset.
    EXPECT_EQ(changedRows(log), (std::vector<int>{7}));
    EXPECT_EQ(log.resets, 0);
}

TEST_F(SongTableTest, EveryRowOfARepeatedPlayingTrackIsRefreshed)
{
    // Ten equal tracks: playing one marks every equal row as playing, so all ten are repainted and
    // the eleventh is not.
    tracks = std::vector<Track>(10, test::song("Again"));
    tracks.push_back(test::song("Other"));
    table.refresh(tracks, std::nullopt);
    test::ModelLog log(table.songs());
    play(tracks[0]);
    EXPECT_EQ(changedRows(log), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SongTableTest, AnyOtherChangeOfTheListReloads)
{
    table.refresh(tracks, std::nullopt);
    test::ModelLog log(table.songs());
    std::vector<Track> retitled = tracks;
    // A changed title is reported as one model reset, and the new title shows.
    retitled[4].setTitle("Renamed");
    table.refresh(retitled, std::nullopt);
    EXPECT_EQ(log.resets, 1);
    EXPECT_EQ(table.songs().index(4, 0).data().toString(), QStringLiteral("Renamed"));
}

TEST_F(SongTableTest, ContextMenuItemsBySelectionClickedRowAndKind)
{
    // Row 9 becomes a local file, which never offers Go to Album or Go to Artist.
    tracks[9] = test::localSong("Local");
    table.refresh(tracks, std::nullopt);
    const std::vector<std::string> queueAndAdd{"Play Next", "Play Later", "-", "Add to Playlist"};
    std::vector<std::string> withGoTo = queueAndAdd;
    withGoTo.insert(withGoTo.end(), {"-", "Go to Album", "Go to Artist"});
    // A click inside the selection acts on the whole selection, a click outside it on the clicked
    // row alone, and with no click the selection decides; Go to items appear only when the target
    // is a single library track.
    const struct {
        std::vector<int> selection;
        std::optional<int> clicked;
        std::vector<std::string> items;
    } cases[] = {
        {{}, std::nullopt, {}},
        {{}, 3, withGoTo},           // a click outside the (empty) selection
        {{}, 9, queueAndAdd},        // a local file
        {{3, 4, 5}, 4, queueAndAdd}, // inside the selection: three tracks
        {{3, 4, 5}, 9, queueAndAdd}, // outside: the local file alone
        {{3, 4, 5}, 1, withGoTo},    // outside: one library track
        {{9}, std::nullopt, queueAndAdd},
        {{2}, std::nullopt, withGoTo},
        {{2}, 2, withGoTo},
    };
    for (const auto& c : cases) {
        table.selectionModel()->clear();
        for (int row : c.selection)
            table.selectionModel()->select(table.songs().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(menuTitles(c.clicked), c.items)
            << c.selection.size() << " selected, clicked " << c.clicked.value_or(-1);
    }
}

TEST_F(SongTableTest, ContextMenuCommandsActOnTheClickedRowOrTheSelection)
{
    table.refresh(tracks, std::nullopt);
    select({3, 4, 5});
    // Row 9 is outside the selection of rows 3 to 5, so Play Next queues only tracks[9]; row 4 is
    // inside it, so Play Later queues all three.
    table.prepareContextMenu(9).actions().at(0)->trigger();
    table.prepareContextMenu(4).actions().at(1)->trigger();
    // Preparing the menu for row 8 sets the row goToArtist then looks up, though no item is
    // triggered.
    table.prepareContextMenu(8);
    table.goToArtist();
    ASSERT_EQ(store.sent.size(), 2u);
    EXPECT_EQ(std::get<Action::PlayNext>(store.sent[0].value).tracks, std::vector<Track>{tracks[9]});
    EXPECT_EQ(std::get<Action::PlayLater>(store.sent[1].value).tracks,
              (std::vector<Track>{tracks[3], tracks[4], tracks[5]}));
    EXPECT_EQ(store.artistLookups, std::vector<Track>{tracks[8]});
}

TEST_F(SongTableTest, ReturnAltReturnAndDoubleClick)
{
    Collection album(ItemRef::library("album-1"), ItemKind::album, "An Album", "Someone");
    table.refresh(tracks, album);
    table.show();

    // With no current row, Return and Alt+Return send nothing.
    test::keyClick(table, Qt::Key_Return);
    test::keyClick(table, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(store.sent.empty()) << "nothing selected, nothing queued";

    // Column 1 is current, yet Return plays the whole list from row 6 with the album as context,
    // and Alt with keypad Enter queues row 6 next.
    table.setCurrentIndex(table.songs().index(6, 1));
    test::keyClick(table, Qt::Key_Return);
    test::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier);
    // Ctrl+Return goes on to the page, which plays the whole collection.
    QKeyEvent controlReturn(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::sendEvent(&table, &controlReturn);
    // The event is left unaccepted, so the table did not handle Ctrl+Return.
    EXPECT_FALSE(controlReturn.isAccepted());
    const QRect cell = table.visualRect(table.songs().index(2, 0));
    // The double-click goes to the viewport, where the view receives mouse input, and plays from
    // row 2 with the album as context.
    test::doubleClick(*table.viewport(), cell.center());

    ASSERT_EQ(store.sent.size(), 3u);
    const auto& fromReturn = std::get<Action::Play>(store.sent[0].value);
    EXPECT_EQ(fromReturn.tracks, tracks);
    EXPECT_EQ(fromReturn.at, 6);
    EXPECT_EQ(fromReturn.context, album);
    EXPECT_EQ(std::get<Action::PlayNext>(store.sent[1].value).tracks, std::vector<Track>{tracks[6]});
    const auto& fromClick = std::get<Action::Play>(store.sent[2].value);
    EXPECT_EQ(fromClick.at, 2);
    EXPECT_EQ(fromClick.context, album);
}

TEST_F(SongTableTest, RightClickLeavesTheSelectionAlone)
{
    table.refresh(tracks, std::nullopt);
    table.show();
    select({1});
    // A right press on row 5 must leave the selection of row 1 as it was.
    test::mouse(*table.viewport(), QEvent::MouseButtonPress, Qt::RightButton,
                table.visualRect(table.songs().index(5, 0)).center());
    EXPECT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(table.selectionModel()->isRowSelected(1, {}));
}

TEST_F(SongTableTest, OneSelectedRowStagesTheListFromIt)
{
    table.refresh(tracks, std::nullopt);
    select({4});
    // One selected row stages the whole list from that row, without shuffle.
    ASSERT_EQ(store.stagings.size(), 1u);
    EXPECT_EQ(store.stagings[0].row, 4);
    EXPECT_EQ(store.stagings[0].selection, tracks);
    EXPECT_FALSE(store.stagings[0].shuffle);
    table.selectionModel()->select(table.songs().index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(store.stagings.size(), 1u) << "two rows stage nothing";
}

TEST_F(SongTableTest, TypeSelectFindsTitlesIgnoringCaseAndDiacritics)
{
    tracks = {test::song("Eclipse"), test::song("Étoile du Nord"), test::song("Zebra"), test::song("Apple")};
    table.refresh(tracks, std::nullopt);
    table.show();
    // Focus on the artist column of the last row: type-select still reads titles, and wraps.
    table.setCurrentIndex(table.songs().index(3, 1));
    // From row 3, typing "eto" wraps round to row 1, "Étoile du Nord", though the title starts
    // with É.
    test::typeText(table, QStringLiteral("eto"));
    EXPECT_EQ(table.currentIndex().row(), 1);
    EXPECT_TRUE(table.selectionModel()->isRowSelected(1, {}));
    // find takes the list, the typed text and a starting row and returns the matching row or
    // nullopt; titles match from their start, ignoring case and accents, and never run on into the
    // artist.
    EXPECT_EQ(TitleTypeSelect::find(tracks, "ÉTOILE", 0), 1u);
    EXPECT_EQ(TitleTypeSelect::find(tracks, "Nord", 0), std::nullopt) << "titles match from their start";
    EXPECT_EQ(TitleTypeSelect::find(tracks, "Artist", 0), std::nullopt) << "only titles";
    const std::vector<Track> zebra{Track(ItemRef::library("z"), "Zebra", "Abba", "Animals", 185)};
    EXPECT_EQ(TitleTypeSelect::find(zebra, "zebra", 0), 0u);
    EXPECT_EQ(TitleTypeSelect::find(zebra, "zebra a", 0), std::nullopt) << "the title ends before the artist";
}

// After a pause a letter starts a new search from the row after the current one, so the same
// letter typed again moves on to the next title that begins with it.
TEST_F(SongTableTest, TheSameLetterAfterAPauseMovesToTheNextTitle)
{
    QStyleHints& hints = *QGuiApplication::styleHints();
    const int interval = hints.keyboardInputInterval();
    // A 1 ms input interval with 20 ms sleeps makes each "a" a new search; the old interval is
    // restored afterwards.
    hints.setKeyboardInputInterval(1);
    tracks = {test::song("Apple"), test::song("Avocado"), test::song("Banana"), test::song("Apricot")};
    table.refresh(tracks, std::nullopt);
    table.show();
    table.setCurrentIndex(table.songs().index(0, 0));
    std::vector<int> rows;
    for (int typed = 0; typed < 3; ++typed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        test::typeText(table, QStringLiteral("a"));
        rows.push_back(table.currentIndex().row());
    }
    hints.setKeyboardInputInterval(interval);
    // From row 0 the next title starting with "a" is row 1, then row 3 past "Banana", then the
    // search wraps to row 0.
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 0}));
}

TEST_F(SongTableTest, TypeSelectStartsAtTheTopWithNothingSelectedAndAfterTheSelectedRowOtherwise)
{
    tracks = {test::song("Amber Light"), test::song("Amber Road"), test::song("Birch"), test::song("Amber Sky")};
    table.refresh(tracks, std::nullopt);
    table.show();
    // The view's current row without a selection: the first row is where the search begins.
    table.selectionModel()->clear();
    // NoUpdate makes row 0 current without selecting it, so the search starts at the top and row 0
    // itself can match.
    table.selectionModel()->setCurrentIndex(table.songs().index(0, 0), QItemSelectionModel::NoUpdate);
    test::typeText(table, QStringLiteral("amber"));
    EXPECT_EQ(table.currentIndex().row(), 0);
    EXPECT_TRUE(table.selectionModel()->isRowSelected(0, {}));

    // A new search from a selected row moves on to the next match.
    select({1});
    table.selectionModel()->setCurrentIndex(table.songs().index(1, 0), QItemSelectionModel::NoUpdate);
    // Past the typing pause, so the letters start a new search.
    std::this_thread::sleep_for(std::chrono::milliseconds(QApplication::keyboardInputInterval() + 10));
    test::typeText(table, QStringLiteral("amb"));
    // From selected row 1 the search starts at row 2, skips "Birch" and lands on row 3, "Amber
    // Sky".
    EXPECT_EQ(table.currentIndex().row(), 3);
}

TEST_F(SongTableTest, PaintsThePlayingTitleInAccentAndTheSelectionQuietly)
{
    play(tracks[1]);
    table.show();
    select({3});
    const QImage image = table.grab().toImage();
    auto rowMiddle = [&](int row) { return table.visualRect(table.songs().index(row, 0)).center().y(); };
    // The bar at the selected row's left edge, the raised fill in the gap between columns.
    const int gap = table.columnViewportPosition(1) + 1;
    EXPECT_EQ(image.pixelColor(0, rowMiddle(3)), Theme::accent());
    EXPECT_EQ(image.pixelColor(gap, rowMiddle(3)), Theme::raised());
    EXPECT_EQ(image.pixelColor(gap, rowMiddle(4)), Theme::canvas());

    // Looks for any accent pixel in the title column, past the left bar and within six pixels of
    // the row's middle; the playing row's title must have one and row 2 must not.
    auto hasAccent = [&](int row) {
        for (int x = 4; x < table.columnWidth(0); ++x) {
            for (int y = rowMiddle(row) - 6; y <= rowMiddle(row) + 6; ++y) {
                if (image.pixelColor(x, y) == Theme::accent()) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasAccent(1));
    EXPECT_FALSE(hasAccent(2));
}

// A table that has already drawn its cells, then gets new tracks and a narrower size, must paint
// pixel for pixel what a newly built table with the same tracks and size paints.
TEST(SongTableCells, ACellDrawnBeforeShowsItsNewTextAndWidthAsAFreshTableDoes)
{
    RecordingStore store;
    const auto drawn = [](SongTable& table) { return table.viewport()->grab().toImage(); };
    const auto fresh = [&](const std::vector<Track>& shown, QSize size) {
        SongTable table(store, true);
        table.resize(size);
        table.show();
        table.refresh(shown, std::nullopt);
        return drawn(table);
    };
    SongTable table(store, true);
    table.resize(900, 300);
    table.show();
    table.refresh(test::songs(8), std::nullopt);
    // Draws once, so the cells are painted with the old tracks before they change.
    drawn(table);

    // The same rows with other songs, some longer than their column.
    std::vector<Track> renamed;
    for (int i = 0; i < 8; ++i) {
        renamed.push_back(test::song("Another song with a much longer title than before, number " + std::to_string(i)));
    }
    table.refresh(renamed, std::nullopt);
    EXPECT_EQ(drawn(table), fresh(renamed, table.size())) << "new tracks";

    table.resize(420, 300);
    EXPECT_EQ(drawn(table), fresh(renamed, table.size())) << "narrower columns";
}

} // namespace
} // namespace qf
