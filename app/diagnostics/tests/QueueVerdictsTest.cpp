/*
 * Tests QueueVerdicts on hand-built up-next lists, where user-queued entries form Playing next and
 * the rest form Next up. Each check runs once on a passing queue and once on the fault it looks
 * for. A last test pins the text that seen writes.
 */
#include "app/diagnostics/QueueVerdicts.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

Track song(const std::string& title)
{
    return Track(ItemRef::catalog(title), title, "Artist", "Album", 180);
}

// Ids differ only in their last byte, so id(9) matches no entry below.
Uuid id(std::uint8_t number)
{
    Uuid::Bytes bytes{};
    bytes[15] = number;
    return Uuid(bytes);
}

QueueEntry entry(std::uint8_t number, const std::string& title, bool isUserQueued)
{
    // A QueueEntry takes an id, a song and whether the user queued it.
    return QueueEntry{id(number), song(title), isUserQueued};
}

// Each judgement on a queue that passes it and on one showing the fault the check is there for.
TEST(QueueVerdicts, EachCheckFailsOnTheQueueItLooksFor)
{
    // E1 to E3 are user-queued in Playing next, and C2 and C3 follow in Next up; the passing cases
    // use this shape.
    const QueueVerdicts::UpNext queued{entry(1, "E1", true), entry(2, "E2", true), entry(3, "E3", true),
                                       entry(4, "C2", false), entry(5, "C3", false)};
    const QueueVerdicts::UpNext swapped{entry(2, "E2", true), entry(1, "E1", true), entry(3, "E3", true),
                                        entry(4, "C2", false)};
    // E3 has left Playing next, so the songs are in order but not where they belong.
    const QueueVerdicts::UpNext notQueued{entry(1, "E1", true), entry(2, "E2", true), entry(3, "E3", false),
                                          entry(4, "C2", false)};
    // A Playing next entry sits below a Next up entry.
    const QueueVerdicts::UpNext mixed{entry(1, "E1", true), entry(4, "C2", false), entry(2, "E2", true)};
    const std::vector<Track> songs{song("E1"), song("E2"), song("E3")};
    // The player's queue may run longer than the app's: C4 is extra and the check still passes.
    const std::vector<QString> titles{"E1", "E2", "E3", "C2", "C3", "C4"};

    struct Case {
        const char* check;
        bool verdict;
        bool expected;
    };
    // Index 3 in queued is C2, the first Next up entry, and index 5 is one past the end.
    // joinedPlayingNextAtTop needs the entry both first and user-queued. With five entries,
    // tableShows passes only at 7 rows, fails at 6 or 8, and fails at -1.
    const Case cases[] = {
        {"holds in order", QueueVerdicts::holdsInOrder(queued, songs), true},
        {"holds in order: swapped", QueueVerdicts::holdsInOrder(swapped, songs), false},
        {"holds in order: one in Next up", QueueVerdicts::holdsInOrder(notQueued, songs), false},
        {"holds in order: too short", QueueVerdicts::holdsInOrder({entry(1, "E1", true)}, songs), false},
        {"Next up follows", QueueVerdicts::nextUpAt(queued, 3, song("C2")), true},
        {"Next up follows: another song", QueueVerdicts::nextUpAt(queued, 3, song("C3")), false},
        {"Next up follows: in Playing next", QueueVerdicts::nextUpAt(mixed, 2, song("E2")), false},
        {"Next up follows: past the end", QueueVerdicts::nextUpAt(queued, 5, song("C2")), false},
        {"player matches", QueueVerdicts::playerMatches(queued, titles), true},
        {"player matches: nothing queued", QueueVerdicts::playerMatches({}, {}), true},
        {"player matches: order differs", QueueVerdicts::playerMatches(swapped, titles), false},
        {"player matches: player has fewer", QueueVerdicts::playerMatches(queued, {"E1", "E2", "E3"}), false},
        {"joined Playing next at top", QueueVerdicts::joinedPlayingNextAtTop(queued, id(1)), true},
        {"joined Playing next at top: not first", QueueVerdicts::joinedPlayingNextAtTop(queued, id(2)), false},
        {"joined Playing next at top: in Next up",
         QueueVerdicts::joinedPlayingNextAtTop({entry(4, "C2", false)}, id(4)), false},
        {"joined Playing next at top: empty", QueueVerdicts::joinedPlayingNextAtTop({}, id(1)), false},
        {"joined Next up at end", QueueVerdicts::joinedNextUpAtEnd(queued, id(5)), true},
        {"joined Next up at end: not last", QueueVerdicts::joinedNextUpAtEnd(queued, id(4)), false},
        {"joined Next up at end: in Playing next", QueueVerdicts::joinedNextUpAtEnd(mixed, id(2)), false},
        {"joined Next up at end: empty", QueueVerdicts::joinedNextUpAtEnd({}, id(5)), false},
        {"Playing next above", QueueVerdicts::playingNextAbove(queued), true},
        {"Playing next above: none queued", QueueVerdicts::playingNextAbove({entry(4, "C2", false)}), true},
        {"Playing next above: one below Next up", QueueVerdicts::playingNextAbove(mixed), false},
        {"removed", QueueVerdicts::removed(queued, id(9)), true},
        {"removed: still listed", QueueVerdicts::removed(queued, id(3)), false},
        {"table shows", QueueVerdicts::tableShows(7, queued), true},
        {"table shows: the removed row still shown", QueueVerdicts::tableShows(8, queued), false},
        {"table shows: a row missing", QueueVerdicts::tableShows(6, queued), false},
        {"table shows: no model", QueueVerdicts::tableShows(-1, {}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.verdict, c.expected) << c.check;
    }
}

// What a failed check saw: the current song, the queue with Playing next marked, the player's queue.
TEST(QueueVerdicts, SeenTellsTheCurrentSongAndBothQueues)
{
    PlaybackState playback;
    playback.status = PlaybackStatus::playing;
    playback.current = song("C2");
    playback.upNext = {entry(1, "E1", true), entry(2, "C3", false)};
    // User-queued entries are marked with *, each list ends with "end", and a state with no song
    // and stopped reads "nothing stopped".
    EXPECT_EQ(QueueVerdicts::seen(playback, {QStringLiteral("C3")}),
              "C2 playing; up next: E1*, C3, end; the player's queue: C3, end");
    EXPECT_EQ(QueueVerdicts::seen(PlaybackState{}, {}), "nothing stopped; up next: end; the player's queue: end");
}

} // namespace
} // namespace qf
