#pragma once

#include "core/Snapshot.h"

#include <chrono>
#include <filesystem>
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

    // The snapshot when the read ended within the wait and found one for the account.
    std::optional<Snapshot> waitFor(std::chrono::milliseconds timeout);

private:
    std::future<std::optional<Snapshot>> value_;
};

} // namespace qf
