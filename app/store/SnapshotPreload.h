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
// (songs, albums and artists) and never uses a late result. The long lists are read on the same
// thread only when asked for, once the first frame is drawn, with every core the process may use:
// decoding them while the application and its window are being set up slows that set-up more than
// the decoding itself takes, even at the lowest priority.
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
    // A thread still waiting to read the long lists ends without reading them; a decode under way
    // stops, and its thread is given a little time to end.
    ~SnapshotPreload();
    SnapshotPreload(const SnapshotPreload&) = delete;
    SnapshotPreload& operator=(const SnapshotPreload&) = delete;

    // The snapshot when the read ended within the wait and found one for the account. After a wait
    // that timed out the result is dropped: it is never used, however soon it arrives.
    std::optional<Restore> waitFor(std::chrono::milliseconds timeout);
    // The long lists, read now on the preload's thread when the restore waitFor gave says they
    // follow. The future ends with none when they did not decode, or when nothing follows.
    QFuture<std::optional<Library>> readLongLists();

private:
    // Tells the thread whether to read the long lists; only the first answer counts.
    void answer(bool read);

    std::future<std::optional<Restore>> outline_;
    std::promise<bool> read_;
    bool answered_ = false;
    std::shared_ptr<DecodeCrew> crew_ = std::make_shared<DecodeCrew>();
    std::future<void> ended_;
    bool longListsFollow_ = false;
    QFuture<std::optional<Library>> longLists_;
};

} // namespace qf
