/*
 * Exercises ApplicationMusicPlayer against a manual clock. With silentWithoutPreview set and no
 * preview on the songs, entries run on that clock alone, so time moves only when a test calls
 * clock->advance, and every expected position is a sum of the durations passed to song(). The
 * fixture builds one player per test from options(), sharing the fixture's clock. Each test sets a
 * queue, then awaits prepareToPlay and play before advancing the clock. It then checks status,
 * current entry, playback time, change notifications, shuffle order and container loading.
 */
#include "platform/musickit/ApplicationMusicPlayer.h"
#include "platform/musickit/ManualPlayerClock.h"
#include "tests/support/Await.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::await;
using Status = MusicPlayerState::PlaybackStatus;
using Repeat = MusicPlayerState::RepeatMode;
using Shuffle = MusicPlayerState::ShuffleMode;

// Sets only id, title, artist and duration. The duration is counted in the manual clock's units,
// which the timing checks add up.
Song song(const QString& id, double duration)
{
    Song song;
    song.id = {id};
    song.title = "Song " + id;
    song.artistName = "Artist";
    song.duration = duration;
    return song;
}

// An album with nothing but an id: the loader test decides what to do from the id alone.
Album album(const QString& id)
{
    Album album;
    album.id = {id};
    return album;
}

// The 50 ms containerLoadLimit is what makes the 500 ms "slow" album fail. Seed 7 makes the
// shuffled order the same on every run. The loader defaults to empty, and the last collection
// check relies on that.
ApplicationMusicPlayer::Options options(std::shared_ptr<PlayerClock> clock,
                                        ApplicationMusicPlayer::ContainerLoader loader = {})
{
    ApplicationMusicPlayer::Options options;
    options.clock = std::move(clock);
    options.containerLoader = std::move(loader);
    options.containerLoadLimit = std::chrono::milliseconds(50);
    options.seed = 7;
    options.silentWithoutPreview = true;
    return options;
}

// Gives an empty string when there is no current entry, which the skip cases use as "ran out".
// std::get throws std::bad_variant_access if the current entry holds anything but a Song.
QString currentId(const ApplicationMusicPlayer& player)
{
    auto entry = player.queue().currentEntry();
    return entry ? std::get<Song>(entry->item).id.rawValue : QString();
}

// Visits whichever alternative each entry holds, so it reads ids of any item kind, not only songs.
std::vector<QString> entryIds(const ApplicationMusicPlayer& player)
{
    std::vector<QString> ids;
    for (const auto& entry : player.queue().entries()) {
        ids.push_back(std::visit([](const auto& item) { return item.id.rawValue; }, entry.item));
    }
    return ids;
}

class ApplicationMusicPlayerTest : public ::testing::Test {
protected:
    // clock is declared before player, so it is already built when options(clock) runs here.
    // Swapping the two members would hand the player an empty pointer.
    ApplicationMusicPlayerTest() : player(options(clock)) {}

    // Queues songs "a" (10 s), "b" (20 s), "c" (5 s), "d" (8 s), starting at `start`, and plays.
    void playFour(const QString& start = "a")
    {
        player.setQueue({song("a", 10), song("b", 20), song("c", 5), song("d", 8)}, MusicItemID{start});
        await(player.prepareToPlay());
        await(player.play());
    }

    std::shared_ptr<ManualPlayerClock> clock = std::make_shared<ManualPlayerClock>();
    ApplicationMusicPlayer player;
};

TEST_F(ApplicationMusicPlayerTest, SilentEntriesRunOnTheClockUntilTheQueueRunsOut)
{
    // Starting at "b", the status goes stopped, then paused after prepareToPlay, then playing
    // after play.
    player.setQueue({song("a", 10), song("b", 20), song("c", 5)}, MusicItemID{"b"});
    EXPECT_EQ(player.state().playbackStatus(), Status::stopped);
    EXPECT_EQ(currentId(player), "b");
    await(player.prepareToPlay());
    EXPECT_EQ(player.state().playbackStatus(), Status::paused);

    await(player.play());
    clock->advance(5);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 5);
    // While paused, the 100 s advanced below are not counted, so the time stays at 5.
    player.pause();
    clock->advance(100);
    EXPECT_DOUBLE_EQ(player.playbackTime(), 5);
    await(player.play());
    clock->advance(16); // 15 s end "b", 1 s into "c"
    EXPECT_EQ(currentId(player), "c");
    // Resumed at 5 s into "b" (20 s long), 16 s more is 15 s to finish "b" plus 1 s of "c".
    EXPECT_DOUBLE_EQ(player.playbackTime(), 1);

    // "c" lasts 5 s and is 1 s in, so 10 s runs past its end with nothing after it. The queue runs
    // out: stopped, no current entry, time 0, yet all three entries remain.
    clock->advance(10);
    EXPECT_EQ(player.state().playbackStatus(), Status::stopped);
    EXPECT_FALSE(player.queue().currentEntry().has_value());
    EXPECT_EQ(player.playbackTime(), 0);
    EXPECT_EQ(player.queue().entries().size(), 3u);

    // Playing a queue that ran out starts it again from the top.
    await(player.play());
    EXPECT_EQ(currentId(player), "a");
    EXPECT_EQ(player.state().playbackStatus(), Status::playing);
}

TEST_F(ApplicationMusicPlayerTest, SkipsAtBothEndsOfTheQueue)
{
    // An expected value of "" means the queue ran out, matching what currentId returns then.
    struct Case {
        const char* start;
        Repeat repeat;
        bool forward;
        const char* expected; // "" = ran out
    };
    // Repeat one does not hold an explicit skip: next from "d" still runs out, and next from "b"
    // reaches "c". Previous from "c" goes to "b" even 3 s in. From "a" it stays on "a" without
    // repeat and wraps to "d" with repeat all.
    const Case cases[] = {
        {"b", Repeat::none, true, "c"},  {"d", Repeat::none, true, ""},  {"d", Repeat::all, true, "a"},
        {"d", Repeat::one, true, ""},    {"b", Repeat::one, true, "c"},  {"c", Repeat::none, false, "b"},
        {"a", Repeat::none, false, "a"}, {"a", Repeat::all, false, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.forward ? " next" : " previous") + " repeat " +
                     std::to_string(static_cast<int>(c.repeat)));
        // Every case reuses the same player: the repeat mode is set first, then playFour sets a
        // fresh queue and plays.
        player.state().setRepeatMode(c.repeat);
        playFour(c.start);
        clock->advance(3);
        await(c.forward ? player.skipToNextEntry() : player.skipToPreviousEntry());
        EXPECT_EQ(currentId(player), c.expected);
        EXPECT_EQ(player.playbackTime(), 0);
        // *c.expected is false only for "", so every ran-out case must end stopped and every other
        // case playing.
        EXPECT_EQ(player.state().playbackStatus(), *c.expected ? Status::playing : Status::stopped);
    }
}

TEST_F(ApplicationMusicPlayerTest, RepeatModesAtTheNaturalEndOfAnEntry)
{
    player.state().setRepeatMode(Repeat::one);
    playFour("c");
    clock->advance(12); // "c" twice over, 2 s into the third time
    EXPECT_EQ(currentId(player), "c");
    EXPECT_DOUBLE_EQ(player.playbackTime(), 2);

    // Switched to repeat all 2 s into "c": 3 s finish "c", 8 s play "d", and 1 s lands in "a" as
    // the queue wraps.
    player.state().setRepeatMode(Repeat::all);
    clock->advance(3 + 8 + 1);
    EXPECT_EQ(currentId(player), "a");
    EXPECT_DOUBLE_EQ(player.playbackTime(), 1);
}

TEST_F(ApplicationMusicPlayerTest, RestartAndSeekStayWithinTheEntry)
{
    playFour("b");
    clock->advance(4);
    // Called 4 s into "b", the restart puts the time back to 0.
    player.restartCurrentEntry();
    EXPECT_EQ(player.playbackTime(), 0);
    // A negative time is clamped to 0.
    player.setPlaybackTime(-3);
    EXPECT_EQ(player.playbackTime(), 0);
    player.setPlaybackTime(12);
    clock->advance(1);
    // A seek to 12 s followed by 1 s of clock gives 13, so the seek sets a new base that the clock
    // then adds to.
    EXPECT_DOUBLE_EQ(player.playbackTime(), 13);
    player.setPlaybackTime(500); // the end: the next entry follows at once
    // A zero advance is all it takes for the move to "c" to show.
    clock->advance(0);
    EXPECT_EQ(currentId(player), "c");
}

TEST_F(ApplicationMusicPlayerTest, EditsOfTheEntriesKeepOrMoveTheCurrentEntry)
{
    playFour("b");
    await(player.queue().insertAtTail({song("e", 4)}));
    EXPECT_EQ(entryIds(player), (std::vector<QString>{"a", "b", "c", "d", "e"}));

    // What follows the current entry is replaced; the current entry plays on.
    clock->advance(2);
    // The range runs from index 2 up to but not including 5, so "c", "d" and "e" are replaced by
    // "x". "b" sits at index 1, outside the range, and keeps its 2 s.
    player.queue().replaceSubrange(2, 5, {ApplicationMusicPlayer::Entry(song("x", 3))});
    EXPECT_EQ(entryIds(player), (std::vector<QString>{"a", "b", "x"}));
    EXPECT_EQ(currentId(player), "b");
    EXPECT_DOUBLE_EQ(player.playbackTime(), 2);
    // 18 s remain of "b", and 1 s more puts playback into "x".
    clock->advance(18 + 1);
    EXPECT_EQ(currentId(player), "x");

    // Replacing the entries before it keeps it current at its new index.
    player.queue().replaceSubrange(0, 2, {});
    EXPECT_EQ(currentId(player), "x");
    // Removing the current entry with nothing after it runs the queue out.
    player.queue().replaceSubrange(0, 1, {});
    EXPECT_FALSE(player.queue().currentEntry().has_value());
    EXPECT_EQ(player.state().playbackStatus(), Status::stopped);
    // The queue is now empty, so the range 0 to 1 lies past its end.
    EXPECT_THROW(player.queue().replaceSubrange(0, 1, {}), std::out_of_range);
}

TEST_F(ApplicationMusicPlayerTest, NotifiesStatusModeAndQueueChangesButNotTime)
{
    playFour("a");
    int state = 0;
    int queue = 0;
    QObject::connect(&player.state(), &MusicPlayerState::changed, [&] { ++state; });
    QObject::connect(&player.queue(), &MusicPlayerQueue::changed, [&] { ++queue; });

    // Clock time, a seek and this repeat call send no notification, though the repeat change below
    // does notify.
    clock->advance(4);
    player.setPlaybackTime(8);
    player.state().setRepeatMode(Repeat::none);
    EXPECT_EQ(state + queue, 0);

    player.pause();
    EXPECT_EQ(state, 1);
    player.state().setRepeatMode(Repeat::all);
    EXPECT_EQ(state, 2);
    await(player.play());
    clock->advance(3);
    // At 8 s into "a" (10 s long), 3 s runs 1 s into "b". That counts one queue change, while
    // state only rises to 3 from play itself.
    EXPECT_EQ(state, 3);
    EXPECT_EQ(queue, 1); // "a" ended, "b" began
}

TEST_F(ApplicationMusicPlayerTest, ShuffleKeepsTheCurrentEntryAndShufflesTheRest)
{
    // Twelve songs of 10 s each, ids "0" to "11".
    std::vector<ApplicationMusicPlayer::QueueItem> items;
    for (int i = 0; i < 12; ++i) {
        items.push_back(song(QString::number(i), 10));
    }
    player.setQueue(items, MusicItemID{"3"});
    // Shuffling with "3" current leaves "0" through "3" in place and reorders only what follows.
    // With seed 7 the order is fixed, and the EXPECT_NE check below catches a shuffle that changed
    // nothing.
    player.state().setShuffleMode(Shuffle::songs);
    auto ids = entryIds(player);
    EXPECT_EQ(currentId(player), "3");
    EXPECT_EQ(std::vector<QString>(ids.begin(), ids.begin() + 4), (std::vector<QString>{"0", "1", "2", "3"}));
    EXPECT_NE(ids, (std::vector<QString>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    // After sorting, a unique run the full length of the list shows that no entry was lost or
    // duplicated.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());

    // A new queue under shuffle starts with the chosen item.
    player.setQueue(items, MusicItemID{"5"});
    EXPECT_EQ(entryIds(player).front(), "5");
    EXPECT_EQ(currentId(player), "5");
}

TEST(ApplicationMusicPlayerCollectionTest, PreparingLoadsCollectionsThroughTheLoader)
{
    auto clock = std::make_shared<ManualPlayerClock>();
    // "broken" throws, "slow" waits 500 ms (past the 50 ms limit), and any other id yields two 60
    // s songs named id+"1" and id+"2".
    auto loader = [](ApplicationMusicPlayer::QueueItem item) -> QCoro::Task<std::vector<MusicTrack>> {
        const auto& album = std::get<Album>(item);
        if (album.id.rawValue == "broken") {
            throw std::runtime_error("no tracks");
        }
        if (album.id.rawValue == "slow") {
            QTimer timer;
            timer.start(std::chrono::milliseconds(500));
            co_await timer;
        }
        co_return std::vector<MusicTrack>{song(album.id.rawValue + "1", 60), song(album.id.rawValue + "2", 60)};
    };
    ApplicationMusicPlayer player(options(clock, loader));

    // An album in the queue adds no entries until playing loads it through the loader.
    player.setQueue({album("al")});
    EXPECT_TRUE(player.queue().entries().empty());
    await(player.play());
    EXPECT_EQ(entryIds(player), (std::vector<QString>{"al1", "al2"}));
    EXPECT_EQ(currentId(player), "al1");
    EXPECT_EQ(player.state().playbackStatus(), Status::playing);

    player.setQueue({album("broken")});
    // The loader's own exception arrives unchanged, not wrapped in ApplicationMusicPlayer::Error.
    EXPECT_THROW(await(player.prepareToPlay()), std::runtime_error);
    player.setQueue({album("slow")});
    // Overrunning containerLoadLimit raises ApplicationMusicPlayer::Error and leaves no current
    // entry.
    EXPECT_THROW(await(player.prepareToPlay()), ApplicationMusicPlayer::Error);
    EXPECT_FALSE(player.queue().currentEntry().has_value());
    player.setQueue({});
    // Playing an empty queue is an error, not a silent stop.
    EXPECT_THROW(await(player.play()), ApplicationMusicPlayer::Error);

    // Let the overrunning loader finish, so nothing of it outlives the test.
    await([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(600)); }());

    // Built without a loader, this player raises Error when asked to prepare a playlist.
    ApplicationMusicPlayer withoutLoader(options(clock));
    Playlist playlist;
    playlist.id = {"p.1"};
    withoutLoader.setQueue({playlist});
    EXPECT_THROW(await(withoutLoader.prepareToPlay()), ApplicationMusicPlayer::Error);
}

} // namespace
} // namespace qf
