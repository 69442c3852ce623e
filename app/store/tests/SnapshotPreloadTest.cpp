#include "app/store/SnapshotPreload.h"

#include "app/store/tests/StoreFakes.h"
#include "core/Dates.h"
#include "core/SnapshotStore.h"
#include "core/tests/TempDir.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(SnapshotPreload, ReadsTheAccountsSnapshotAndNothingWithoutAccount)
{
    const test::TempDir scratch;
    const std::filesystem::path folder = scratch.path() / "com.tolvane.quillfern";
    Snapshot snapshot;
    snapshot.account = "am-us";
    snapshot.savedAt = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
    snapshot.library.songs = {test::song("1")};
    SnapshotStore::write(snapshot, *AppStore::snapshotURL("am-us", folder));

    std::optional<Snapshot> read = SnapshotPreload("am-us", folder).waitFor(std::chrono::seconds(5));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->library.songs.size(), 1u);

    EXPECT_FALSE(SnapshotPreload("am-gb", folder).waitFor(std::chrono::seconds(5)));
    EXPECT_FALSE(SnapshotPreload(std::nullopt, folder).waitFor(std::chrono::milliseconds(0)));
    EXPECT_FALSE(SnapshotPreload("../etc", folder).waitFor(std::chrono::milliseconds(0)));
}

TEST(SnapshotPreload, ASnapshotLaterThanTheWaitIsNeverUsed)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> finished;
    std::future<void> readerDone = finished.get_future();
    SnapshotPreload preload([released, finished = std::make_shared<std::promise<void>>(std::move(finished))] {
        released.wait();
        Snapshot snapshot;
        snapshot.account = "am-us";
        finished->set_value();
        return std::optional(snapshot);
    });

    EXPECT_FALSE(preload.waitFor(std::chrono::milliseconds(150)));
    release.set_value();
    readerDone.wait();
    EXPECT_FALSE(preload.waitFor(std::chrono::seconds(5)));
}

} // namespace
} // namespace qf
