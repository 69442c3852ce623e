#pragma once

#include "core/Snapshot.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>

namespace qf {

// The launch-time read of the last snapshot, on a background thread, so the window need not wait
// for the disk. The consumer waits a bounded time and never uses a late result.
class SnapshotPreload {
public:
    // No account: done at once with nothing.
    explicit SnapshotPreload(std::optional<std::string> account, std::filesystem::path folder = {});
    // Runs the given read on its own thread; an empty read is done at once with nothing.
    explicit SnapshotPreload(std::function<std::optional<Snapshot>()> read);

    // The snapshot when the read ended within the wait and found one for the account. After a wait
    // that timed out the result is dropped: it is never used, however soon it arrives.
    std::optional<Snapshot> waitFor(std::chrono::milliseconds timeout);

private:
    std::future<std::optional<Snapshot>> value_;
};

} // namespace qf
