#pragma once

#include "core/Snapshot.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace qf {

// Writes and removes snapshot files on one background thread, one job after another, so two
// saves never overlap or finish out of order. Only the newest snapshot matters: a write replaces
// the queued writes that have not started, and a write for an account that is no longer the
// current one by the time its turn comes is skipped.
class SnapshotWriter {
public:
    using WriteFile = std::function<void(const Snapshot&, const std::filesystem::path&)>;
    // Told on the writer's thread why a write failed.
    using WriteFailed = std::function<void(const std::string& reason)>;

    // How long the end of the writer waits for a write still running; such a write is then
    // abandoned (its file replaces the old one atomically, so the old file stays whole).
    static constexpr std::chrono::milliseconds stopBound{500};
    // Temporary files of a write killed halfway are removed once they are this old.
    static constexpr std::chrono::seconds abandonedAge{60};

    // Removes the abandoned temporary snapshot files in `folder` before its first job.
    explicit SnapshotWriter(std::filesystem::path folder, WriteFile writeFile = {}, WriteFailed writeFailed = {});
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    void setAccount(std::optional<std::string> account);

    // Completes when the write has ended, been skipped, replaced or failed; a failure is told to
    // writeFailed and leaves the previous file in place.
    std::shared_future<void> write(Snapshot snapshot, std::filesystem::path file);
    void remove(std::filesystem::path file);
    // The last write, at quit: queues it in place of the writes not yet started, stops the writer
    // and returns once it has ended or `bound` has passed, whichever comes first.
    void writeLast(Snapshot snapshot, std::filesystem::path file, std::chrono::milliseconds bound);

private:
    struct Queue;

    std::shared_future<void> enqueueWrite(Snapshot snapshot, std::filesystem::path file, bool last);
    void stop(std::chrono::steady_clock::time_point deadline);

    // Shared with the thread, so that an abandoned write can finish after the writer is gone.
    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

} // namespace qf
