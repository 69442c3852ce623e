/*
 * Tests StatusItemReading, a captured state of the tray status item, and the judgements made from
 * it. exists needs a tray host, a shown item and an image. namesSong needs the first menu title to
 * read "title — artist". offersPlayingItems, describes and offers look at the menu titles and the
 * description. read builds a reading from a StatusItemHook by rebuilding the menu and reading its
 * titles as the user sees them.
 */
#include "app/diagnostics/StatusItemReading.h"

#include "app/diagnostics/StatusItemHook.h"

#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The ampersand in the title exercises menu escaping. The second track differs in both title and
// artist, so matching has to use both.
const Track first(ItemRef::catalog("1"), "Rock & Roll", "The Band", "Album", 180);
const Track second(ItemRef::catalog("2"), "Other Song", "Someone", "Album", 180);

StatusItemReading playing(QStringList titles, QString description = QStringLiteral("Rock & Roll, The Band"))
{
    // Tray host, shown and image are all true, so a case differs only in its titles and
    // description.
    return StatusItemReading{true, true, true, std::move(titles), std::move(description)};
}

// Separators read as empty titles.
const QStringList playingMenu{"Rock & Roll \u2014 The Band",
                              "",
                              "Pause",
                              "Next",
                              "Previous",
                              "",
                              "Mini Player",
                              "Show Quillfern",
                              "",
                              "Quit Quillfern"};

// Each judgement on a reading that passes it and on one showing the fault the check is there for.
TEST(StatusItemReading, EachCheckFailsOnTheItemItLooksFor)
{
    QStringList paused = playingMenu;
    // Index 2 holds the Pause entry, so this is the menu as it reads while paused.
    paused[2] = QStringLiteral("Play");
    QStringList noMiniPlayer = playingMenu;
    noMiniPlayer.removeAll(QStringLiteral("Mini Player"));

    struct Case {
        const char* check;
        bool verdict;
        bool expected;
    };
    // Each verdict is computed when the array is built; the loop only compares it with the
    // expected result.
    const Case cases[] = {
        {"exists", playing(playingMenu).exists(), true},
        {"exists: no tray", StatusItemReading{false, true, true, {}, {}}.exists(), false},
        {"exists: not shown", StatusItemReading{true, false, true, {}, {}}.exists(), false},
        {"exists: no image", StatusItemReading{true, true, false, {}, {}}.exists(), false},
        {"names the song", playing(playingMenu).namesSong(first), true},
        {"names the song: another song", playing(playingMenu).namesSong(second), false},
        {"names the song: title alone", playing({"Rock & Roll", "Pause"}).namesSong(first), false},
        {"names the song: not first", playing({"Pause", "Rock & Roll \u2014 The Band"}).namesSong(first), false},
        {"names the song: empty menu", playing({}).namesSong(first), false},
        {"playing items", playing(playingMenu).offersPlayingItems(), true},
        {"playing items: Play in place of Pause", playing(paused).offersPlayingItems(), false},
        {"playing items: one missing", playing(noMiniPlayer).offersPlayingItems(), false},
        {"describes the song", playing(playingMenu).describes(first), true},
        {"describes the song: another song", playing(playingMenu).describes(second), false},
        {"describes the song: nothing", playing(playingMenu, {}).describes(first), false},
        {"offers Play", playing(paused).offers(QStringLiteral("Play")), true},
        {"offers Play: still Pause", playing(playingMenu).offers(QStringLiteral("Play")), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.verdict, c.expected) << c.check;
    }
}

TEST(StatusItemReading, ReadsTheMenuAsRebuiltAndAsTheUserReadsIt)
{
    QMenu menu;
    QPixmap image(16, 16);
    image.fill(Qt::black);
    StatusItemHook hook;
    hook.menu = &menu;
    hook.rebuild = [&menu] {
        menu.clear();
        // In a QMenu, "&&" stands for one literal ampersand. The reading shows a single "&", so
        // read reports titles as displayed rather than as set.
        menu.addAction(QStringLiteral("Rock && Roll \u2014 The Band"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Pause"));
    };
    hook.image = [image] { return QIcon(image); };
    hook.description = [] { return QStringLiteral("Rock & Roll"); };
    // This callback answers whether a tray host exists. The hook is given nothing for whether the
    // item is shown.
    hook.trayHost = [] { return true; };

    const StatusItemReading reading = StatusItemReading::read(hook);
    EXPECT_EQ(reading.titles, QStringList({"Rock & Roll \u2014 The Band", "", "Pause"}));
    EXPECT_EQ(reading.description, "Rock & Roll");
    EXPECT_TRUE(reading.trayHost);
    EXPECT_TRUE(reading.hasImage);
    // A hook without the answer reads as an item not shown.
    EXPECT_FALSE(reading.shown);
    // A null icon counts as no image.
    hook.image = [] { return QIcon(); };
    EXPECT_FALSE(StatusItemReading::read(hook).hasImage);
}

} // namespace
} // namespace qf
