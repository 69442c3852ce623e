#include "app/store/SnapshotPreload.h"

#include "app/store/AppStore.h"
#include "core/Dates.h"
#include "core/SnapshotStore.h"

#include <QDateTime>

#include <thread>

namespace qf {

namespace {

std::function<std::optional<Snapshot>()> snapshotRead(const std::optional<std::string>& account,
                                                      const std::filesystem::path& folder)
{
    const std::optional<std::filesystem::path> file = account ? AppStore::snapshotURL(*account, folder) : std::nullopt;
    if (!file) {
        return {};
    }
    return [file = *file, account = *account] {
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
        return SnapshotStore::read(file, account, now);
    };
}

} // namespace

SnapshotPreload::SnapshotPreload(std::optional<std::string> account, std::filesystem::path folder)
    : SnapshotPreload(snapshotRead(account, folder))
{}

SnapshotPreload::SnapshotPreload(std::function<std::optional<Snapshot>()> read)
{
    std::promise<std::optional<Snapshot>> promise;
    value_ = promise.get_future();
    if (!read) {
        promise.set_value(std::nullopt);
        return;
    }
    std::thread([promise = std::move(promise), read = std::move(read)]() mutable {
        promise.set_value(read());
    }).detach();
}

std::optional<Snapshot> SnapshotPreload::waitFor(std::chrono::milliseconds timeout)
{
    if (!value_.valid()) {
        return std::nullopt;
    }
    if (value_.wait_for(timeout) != std::future_status::ready) {
        value_ = {};
        return std::nullopt;
    }
    return value_.get();
}

} // namespace qf
