/*
 * Tests SnapshotPreload, which reads an account's snapshot on its own thread in two stages.
 * waitFor returns the outline, with the songs left out and only their count kept in
 * restoringSongs, and readLongLists returns the songs afterwards, only when asked. Real files
 * cover the account checks, and injected read functions control timing. An outline later than
 * waitFor's limit is dropped for good, and destroying the preload ends its thread and stops a
 * decode under way through the DecodeCrew.
 */
#include "app/store/SnapshotPreload.h"

#include "app/store/tests/StoreFakes.h"
#include "core/Dates.h"
#include "core/SnapshotStore.h"
#include "core/tests/TempDir.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace qf {
namespace {

Collection playlist(const std::string& id)
{
    return Collection(ItemRef::library("p." + id), ItemKind::playlist, "Playlist " + id, "Playlist", std::nullopt,
                      true);
}

TEST(SnapshotPreload, ReadsTheAccountsSnapshotFirstAndItsLongListsWhenAskedAndNothingWithoutAccount)
{
    const test::TempDir scratch;
    const std::filesystem::path folder = scratch.path() / "com.tolvane.quillfern";
    Snapshot snapshot;
    snapshot.account = "am-us";
    // The current time in seconds, shifted by Dates::unixEpochOffset onto the epoch that savedAt
    // is counted from.
    snapshot.savedAt = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
    // Long enough to be decoded in ranges, on several threads.
    for (int i = 0; i < 5000; ++i) {
        snapshot.library.songs.push_back(test::song(std::to_string(i)));
    }
    snapshot.library.playlists = {playlist("1")};
    SnapshotStore::write(snapshot, *AppStore::snapshotURL("am-us", folder));

    SnapshotPreload preload("am-us", folder);
    std::optional<SnapshotPreload::Restore> restore = preload.waitFor(std::chrono::seconds(60));
    ASSERT_TRUE(restore);
    // The outline carries the song count, not the songs, and the playlists come with it; the long
    // lists hold the songs alone.
    EXPECT_EQ(restore->restoringSongs, std::optional<std::size_t>(5000));
    EXPECT_TRUE(restore->snapshot.library.songs.empty());
    EXPECT_EQ(restore->snapshot.library.playlists, snapshot.library.playlists);
    QFuture<std::optional<Library>> longLists = preload.readLongLists();
    longLists.waitForFinished();
    ASSERT_TRUE(longLists.result());
    EXPECT_EQ(longLists.result()->songs, snapshot.library.songs);
    EXPECT_TRUE(longLists.result()->playlists.empty());

    // A library of playlists alone has nothing to follow.
    snapshot.library.songs.clear();
    SnapshotStore::write(snapshot, *AppStore::snapshotURL("am-us", folder));
    SnapshotPreload playlistsOnly("am-us", folder);
    restore = playlistsOnly.waitFor(std::chrono::seconds(60));
    ASSERT_TRUE(restore);
    EXPECT_FALSE(restore->restoringSongs);
    EXPECT_FALSE(playlistsOnly.readLongLists().result());

    // Nothing is read for another account's key, for no account, or for a key with a parent-folder
    // component.
    EXPECT_FALSE(SnapshotPreload("am-gb", folder).waitFor(std::chrono::seconds(5)));
    SnapshotPreload withoutAccount(std::nullopt, folder);
    EXPECT_FALSE(withoutAccount.waitFor(std::chrono::milliseconds(0)));
    EXPECT_FALSE(withoutAccount.readLongLists().result());
    EXPECT_FALSE(SnapshotPreload("../etc", folder).waitFor(std::chrono::milliseconds(0)));
}

// Fulfils its promise when the last holder lets go: the preload's thread holds its read to the end.
struct Ended {
    std::promise<void> promise;
    ~Ended() { promise.set_value(); }
};

// A read whose outline waits for `released`, and whose long lists are read by `readLongLists`.
std::function<std::optional<SnapshotPreload::Stages>()>
stagedRead(std::shared_future<void> released,
           std::function<std::optional<Library>(std::shared_ptr<const DecodeCrew>)> readLongLists,
           std::shared_ptr<Ended> ended = nullptr)
{
    // The captures are copied into the closure, so the future and the Ended holder live as long as
    // the read function the preload keeps.
    return [released, readLongLists, ended]() -> std::optional<SnapshotPreload::Stages> {
        released.wait();
        Snapshot outline;
        outline.account = "am-us";
        return SnapshotPreload::Stages{outline, readLongLists, 1};
    };
}

// A read whose outline waits for `released`, and which counts the reads of its long lists.
std::function<std::optional<SnapshotPreload::Stages>()> countingRead(std::shared_future<void> released,
                                                                     std::shared_ptr<std::atomic<int>> listReads)
{
    // Each call of the long-list reader increments the shared counter and returns a one-song
    // library.
    return stagedRead(released, [listReads](std::shared_ptr<const DecodeCrew>) {
        ++*listReads;
        return std::optional(Library{{test::song("1")}, {}, {}, {}});
    });
}

TEST(SnapshotPreload, ASnapshotLaterThanTheWaitIsNeverUsedNorItsLongListsRead)
{
    std::promise<void> release;
    auto listReads = std::make_shared<std::atomic<int>>(0);
    SnapshotPreload preload(countingRead(release.get_future().share(), listReads));

    // The outline is still blocked, so the 150 ms wait returns nothing. Releasing it afterwards
    // shows the late outline is discarded rather than kept for a later waitFor.
    EXPECT_FALSE(preload.waitFor(std::chrono::milliseconds(150)));
    release.set_value();
    // The thread ends without reading the long lists once the late outline is dropped.
    QFuture<std::optional<Library>> longLists = preload.readLongLists();
    longLists.waitForFinished();
    EXPECT_FALSE(longLists.result());
    EXPECT_EQ(listReads->load(), 0);
    EXPECT_FALSE(preload.waitFor(std::chrono::seconds(5)));
}

TEST(SnapshotPreload, TheLongListsAreReadOnlyWhenAskedForAndAPreloadGoneStopsTheirDecode)
{
    std::promise<void> release;
    release.set_value();
    const std::shared_future<void> released = release.get_future().share();

    auto read = std::make_shared<std::atomic<int>>(0);
    // released is already set, so the outline is available at once.
    SnapshotPreload asked(countingRead(released, read));
    ASSERT_TRUE(asked.waitFor(std::chrono::seconds(60)));
    QFuture<std::optional<Library>> longLists = asked.readLongLists();
    longLists.waitForFinished();
    ASSERT_TRUE(longLists.result());
    EXPECT_EQ(longLists.result()->songs.size(), 1u);
    EXPECT_EQ(read->load(), 1);

    // Gone without asking: the waiting thread ends and reads nothing.
    auto unread = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<Ended>();
    std::future<void> threadEnded = ended->promise.get_future();
    {
        // The preload lives only in this block, so leaving it destroys the preload right after the
        // outline arrived, without any call to readLongLists.
        SnapshotPreload unasked(stagedRead(
            released,
            [unread](std::shared_ptr<const DecodeCrew>) {
                ++*unread;
                return std::optional<Library>();
            },
            std::exchange(ended, nullptr)));
        ASSERT_TRUE(unasked.waitFor(std::chrono::seconds(60)));
    }
    // threadEnded being ready proves the read function was released, and the counter proves its
    // long-list reader never ran.
    ASSERT_EQ(threadEnded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(unread->load(), 0);

    // Gone while decoding: the decode, which runs until its crew stops, is ended.
    auto decoding = std::make_shared<std::promise<void>>();
    auto sawStop = std::make_shared<std::atomic<bool>>(false);
    ended = std::make_shared<Ended>();
    threadEnded = ended->promise.get_future();
    {
        SnapshotPreload gone(stagedRead(
            released,
            [decoding, sawStop](std::shared_ptr<const DecodeCrew> crew) -> std::optional<Library> {
                decoding->set_value();
                // Polls the crew in 1 ms steps for at most 60000 steps, so the test still ends
                // even if the stop never comes.
                for (int i = 0; i < 60000 && !crew->isStopped(); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                *sawStop = crew->isStopped();
                return std::nullopt;
            },
            std::exchange(ended, nullptr)));
        ASSERT_TRUE(gone.waitFor(std::chrono::seconds(60)));
        gone.readLongLists();
        // The block is left only after the decode has begun, so the destructor meets a running
        // decode rather than one not yet started.
        ASSERT_EQ(decoding->get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    ASSERT_EQ(threadEnded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // sawStop is read from the crew the decoder was handed, so true means destroying the preload
    // reached the decode.
    EXPECT_TRUE(sawStop->load());
}

} // namespace
} // namespace qf
