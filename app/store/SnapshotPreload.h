#pragma once

#include "core/DecodeCrew.h"
#include "core/Library.h"
#include "core/Snapshot.h"

#include <QFuture>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace qf {

// The launch-time read of the last snapshot, on a background thread, so the window need not wait
// for the disk. The consumer waits a bounded time for everything but the library's long lists
// (songs, albums and artists) and never uses a late result. The long lists are decoded on the same
// thread right after, at the lowest priority: with one thread while the application and its window
// are being set up (more would slow that set-up more than they gain) and with every core the process
// may use once they are asked for, after the first frame.
class SnapshotPreload {
public:
    // What a read gives: the snapshot without the long lists, and the way to read them with a crew
    // and the number of songs they have when the file has any.
    struct Stages {
        Snapshot outline;
        std::function<std::optional<Library>(std::shared_ptr<const DecodeCrew>)> readLongLists;
        std::size_t songCount = 0;
    };
    struct Restore {
        Snapshot snapshot; // without the long lists
        // Set when the long lists follow: how many songs they have.
        std::optional<std::size_t> restoringSongs = std::nullopt;
    };

    // No account: done at once with nothing.
    explicit SnapshotPreload(std::optional<std::string> account, std::filesystem::path folder = {});
    // Runs the given read on its own thread; an empty read is done at once with nothing.
    explicit SnapshotPreload(std::function<std::optional<Stages>()> read);
    // Stops a decode of the long lists under way and waits a little for its thread to end.
    ~SnapshotPreload();
    SnapshotPreload(const SnapshotPreload&) = delete;
    SnapshotPreload& operator=(const SnapshotPreload&) = delete;

    // The snapshot when the read ended within the wait and found one for the account. After a wait
    // that timed out the result is dropped: it is never used, however soon it arrives.
    std::optional<Restore> waitFor(std::chrono::milliseconds timeout);
    // The long lists, when the restore waitFor gave says they follow; their decode, begun already,
    // now takes every core it may. The future ends with none when they did not decode, or when
    // nothing follows.
    QFuture<std::optional<Library>> readLongLists();

private:
    std::future<std::optional<Restore>> outline_;
    std::shared_ptr<DecodeCrew> crew_ = std::make_shared<DecodeCrew>(1);
    std::future<void> ended_;
    bool longListsFollow_ = false;
    QFuture<std::optional<Library>> longLists_;
};

} // namespace qf
