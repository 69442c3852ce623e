/*
 * Starts the snapshot read on a detached thread at construction and hands its result over through
 * a future. With no account, or no snapshot path for it, the future is ready at once with nothing.
 * waitFor yields the result only when it is ready within the timeout.
 */
#include "app/SnapshotPreload.h"

#include "app/AppStore.h"
#include "core/Dates.h"
#include "core/SnapshotStore.h"

#include <QDateTime>

#include <thread>

namespace qf {

SnapshotPreload::SnapshotPreload(std::optional<std::string> account, std::filesystem::path folder)
{
    std::promise<std::optional<Snapshot>> promise;
    value_ = promise.get_future();
    const std::optional<std::filesystem::path> file = account ? AppStore::snapshotURL(*account, folder) : std::nullopt;
    if (!file) {
        promise.set_value(std::nullopt);
        return;
    }
    // The promise and copies of file and account move into the thread, since the constructor
    // returns before the read ends.
    std::thread([promise = std::move(promise), file = *file, account = *account]() mutable {
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
        promise.set_value(SnapshotStore::read(file, account, now));
    }).detach();
}

std::optional<Snapshot> SnapshotPreload::waitFor(std::chrono::milliseconds timeout)
{
    if (!value_.valid() || value_.wait_for(timeout) != std::future_status::ready) {
        return std::nullopt;
    }
    // get() empties the future, so any later waitFor finds it invalid and returns nothing.
    return value_.get();
}

} // namespace qf
