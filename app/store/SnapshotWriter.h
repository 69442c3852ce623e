#pragma once

#include "core/Snapshot.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qf {

// Writes and removes snapshot files on one background thread, one job after another, so two
// saves never overlap or finish out of order. A write for an account that is no longer the
// current one by the time its turn comes is skipped.
class SnapshotWriter {
public:
    SnapshotWriter();
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    void setAccount(std::optional<std::string> account);

    // Completes when the write has ended, been skipped or failed; failures are ignored.
    std::shared_future<void> write(Snapshot snapshot, std::filesystem::path file);
    void remove(std::filesystem::path file);

private:
    void enqueue(std::function<void()> job);
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::optional<std::string> account_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qf
