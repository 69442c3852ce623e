#include "app/store/SnapshotWriter.h"

#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Records the writes in order; the write of a given `elapsed` blocks until released (at most 60 s,
// so that a writer that waits for it cannot hang the test).
struct WriteLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<double> written;
    bool blocking = false;
    bool released = false;
    bool releasedInTime = false;

    SnapshotWriter::WriteFile writeFile(double blockOn)
    {
        return [this, blockOn](const Snapshot& snapshot, const std::filesystem::path&) {
            std::unique_lock lock(mutex);
            if (snapshot.elapsed == blockOn) {
                blocking = true;
                changed.notify_all();
                releasedInTime = changed.wait_for(lock, 60s, [this] { return released; });
            }
            written.push_back(snapshot.elapsed);
            changed.notify_all();
        };
    }

    bool waitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, condition);
    }

    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

Snapshot snapshot(double elapsed)
{
    Snapshot value;
    value.account = "am-us";
    value.elapsed = elapsed;
    return value;
}

// At quit only the newest snapshot matters: the writes still queued give way to it, and a write
// still running is not awaited past the bound; it finishes on its own later.
TEST(SnapshotWriter, AtQuitOnlyTheNewestSnapshotIsWrittenAndNoWriteIsAwaitedPastTheBound)
{
    test::TempDir dir;
    const auto log = std::make_shared<WriteLog>();
    {
        SnapshotWriter writer(dir.path(), log->writeFile(1));
        writer.setAccount("am-us");
        writer.write(snapshot(1), dir.path() / "snapshot-am-us.plist");
        ASSERT_TRUE(log->waitFor([&] { return log->blocking; }));
        const std::shared_future<void> older = writer.write(snapshot(2), dir.path() / "snapshot-am-us.plist");
        writer.write(snapshot(3), dir.path() / "snapshot-am-us.plist");
        EXPECT_EQ(older.wait_for(0s), std::future_status::ready) << "a replaced write is done at once";

        writer.writeLast(snapshot(4), dir.path() / "snapshot-am-us.plist", 50ms);
        writer.write(snapshot(5), dir.path() / "snapshot-am-us.plist");
    }
    // The writer is gone while its first write still runs.
    log->release();
    ASSERT_TRUE(log->waitFor([&] { return log->written.size() == 2; }));
    std::lock_guard lock(log->mutex);
    EXPECT_TRUE(log->releasedInTime) << "the quit waited for the running write";
    EXPECT_EQ(log->written, (std::vector<double>{1, 4}));
}

TEST(SnapshotWriter, TheEndOfTheWriterDoesNotWaitForARunningWrite)
{
    test::TempDir dir;
    const auto log = std::make_shared<WriteLog>();
    {
        SnapshotWriter writer(dir.path(), log->writeFile(1));
        writer.setAccount("am-us");
        writer.write(snapshot(1), dir.path() / "snapshot-am-us.plist");
        ASSERT_TRUE(log->waitFor([&] { return log->blocking; }));
        writer.write(snapshot(2), dir.path() / "snapshot-am-us.plist");
    }
    log->release();
    ASSERT_TRUE(log->waitFor([&] { return log->written.size() == 2; }));
    std::lock_guard lock(log->mutex);
    EXPECT_TRUE(log->releasedInTime);
    EXPECT_EQ(log->written, (std::vector<double>{1, 2}));
}

// A write still queued when the account changes belongs to the account that was left: it is skipped.
TEST(SnapshotWriter, AWriteQueuedForThePreviousAccountIsSkipped)
{
    test::TempDir dir;
    const auto log = std::make_shared<WriteLog>();
    SnapshotWriter writer(dir.path(), log->writeFile(1));
    writer.setAccount("am-us");
    writer.write(snapshot(1), dir.path() / "snapshot-am-us.plist");
    ASSERT_TRUE(log->waitFor([&] { return log->blocking; }));
    const std::shared_future<void> queued = writer.write(snapshot(2), dir.path() / "snapshot-am-us.plist");
    writer.setAccount("am-gb");
    log->release();
    ASSERT_EQ(queued.wait_for(60s), std::future_status::ready);
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->written, std::vector<double>{1});
}

// A save killed halfway leaves its temporary file; the next writer removes it once it is a minute old.
TEST(SnapshotWriter, RemovesAbandonedTemporaryFilesWhenItStarts)
{
    test::TempDir dir;
    const std::filesystem::path stale = dir.path() / ".snapshot-am-us.plist.k1LL3d";
    const std::filesystem::path fresh = dir.path() / ".snapshot-am-us.plist.n0wNow";
    std::ofstream(stale) << "partial";
    std::ofstream(fresh) << "partial";
    std::filesystem::last_write_time(stale, std::filesystem::file_time_type::clock::now() - 2min);
    {
        SnapshotWriter writer(dir.path());
        // Jobs run in order: once this write has ended, the cleanup before it has too.
        writer.setAccount("am-us");
        writer.write(snapshot(0), dir.path() / "snapshot-am-us.plist").wait();
    }
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "snapshot-am-us.plist"));
}

} // namespace
} // namespace qf
