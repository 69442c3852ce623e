/*
 * Runs a staged snapshot read on a detached thread and hands its results back through futures: the
 * outline through a std::future, the long lists through a QFuture, and the thread's end through a
 * future the destructor waits on. After the outline the thread blocks on a bool promise. waitFor,
 * readLongLists and the destructor each answer it, and only the first answer counts. A shared
 * DecodeCrew goes to the long-list decode so the destructor can stop it.
 */
#include "app/store/SnapshotPreload.h"

#include "app/store/AppStore.h"
#include "core/Dates.h"
#include "core/SnapshotStore.h"

#include <QDateTime>
#include <QPromise>

#include <memory>
#include <thread>

namespace qf {

namespace {

std::function<std::optional<SnapshotPreload::Stages>()> snapshotRead(const std::optional<std::string>& account,
                                                                     const std::filesystem::path& folder)
{
    // With no account, or no snapshot path for it, the result is an empty function, which the
    // constructor treats as done at once with nothing.
    const std::optional<std::filesystem::path> file = account ? AppStore::snapshotURL(*account, folder) : std::nullopt;
    if (!file) {
        return {};
    }
    return [file = *file, account = *account]() -> std::optional<SnapshotPreload::Stages> {
        // Seconds since the Unix epoch less Dates::unixEpochOffset; for example, 1,000,500 ms
        // gives 1000.5 before the shift.
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
        std::optional<SnapshotStore::StagedRead> read = SnapshotStore::StagedRead::open(file, account, now);
        if (!read) {
            return std::nullopt;
        }
        SnapshotPreload::Stages stages{std::move(read->outline()), {}, read->songCount()};
        if (read->hasLongLists()) {
            // The read moves into a shared_ptr so the std::function, which must be copyable, can
            // hold it until the long lists are asked for.
            stages.readLongLists = [read = std::make_shared<SnapshotStore::StagedRead>(std::move(*read))](
                                       std::shared_ptr<const DecodeCrew> crew) {
                return read->readLongLists(std::move(crew));
            };
        }
        return stages;
    };
}

// Whether the answer is to read; a preload gone without answering means no.
bool toRead(std::future<bool>& answer)
{
    try {
        // get throws future_error when the promise was destroyed unset, which is read here as no.
        return answer.get();
    } catch (const std::future_error&) {
        return false;
    }
}

} // namespace

SnapshotPreload::SnapshotPreload(std::optional<std::string> account, std::filesystem::path folder)
    : SnapshotPreload(snapshotRead(account, folder))
{}

SnapshotPreload::SnapshotPreload(std::function<std::optional<Stages>()> read)
{
    std::promise<std::optional<Restore>> outline;
    outline_ = outline.get_future();
    std::promise<void> ended;
    ended_ = ended.get_future();
    auto longLists = std::make_shared<QPromise<std::optional<Library>>>();
    longLists_ = longLists->future();
    longLists->start();
    // Every future completes here on the calling thread, so waitFor returns nullopt without
    // waiting and readLongLists gives an already finished future; answered_ makes later answers do
    // nothing.
    if (!read) {
        outline.set_value(std::nullopt);
        longLists->addResult(std::nullopt);
        longLists->finish();
        ended.set_value();
        answered_ = true;
        return;
    }
    // The thread reaches the preload only through the promises, the future and its copy of crew_,
    // so it may outlive the object once detached.
    std::thread([outline = std::move(outline), ended = std::move(ended), answer = read_.get_future(), longLists,
                 crew = crew_, read = std::move(read)]() mutable {
        std::optional<Stages> stages = read();
        std::function<std::optional<Library>(std::shared_ptr<const DecodeCrew>)> readLongLists =
            stages ? std::move(stages->readLongLists) : nullptr;
        if (stages) {
            const std::optional<std::size_t> restoringSongs =
                readLongLists ? std::optional(stages->songCount) : std::nullopt;
            outline.set_value(Restore{std::move(stages->outline), restoringSongs});
        } else {
            outline.set_value(std::nullopt);
        }
        std::optional<Library> lists;
        // Blocks until the object answers; the long lists are decoded only on a yes.
        if (readLongLists && toRead(answer)) {
            lists = readLongLists(crew);
        }
        // Releases the reader, and the shared StagedRead with it, before the future reports
        // finished.
        readLongLists = nullptr;
        longLists->addResult(std::move(lists));
        longLists->finish();
        ended.set_value();
    }).detach();
}

SnapshotPreload::~SnapshotPreload()
{
    // Answering no first lets a thread still waiting skip the decode; stopping the crew then
    // reaches a decode already running.
    answer(false);
    crew_->stop();
    // The decode stops at the end of the range it is in; a read stuck on the disk is left behind.
    ended_.wait_for(std::chrono::seconds(1));
}

std::optional<SnapshotPreload::Restore> SnapshotPreload::waitFor(std::chrono::milliseconds timeout)
{
    // outline_ is invalid after a previous get or a timeout reset, so any later call returns
    // nullopt at once.
    if (!outline_.valid()) {
        return std::nullopt;
    }
    if (outline_.wait_for(timeout) != std::future_status::ready) {
        // Dropping the future keeps a late outline unused; answering no lets the thread end
        // without decoding.
        outline_ = {};
        answer(false);
        return std::nullopt;
    }
    std::optional<Restore> restore = outline_.get();
    // The lists follow only when a snapshot came back with a song count; otherwise the thread is
    // released at once.
    longListsFollow_ = restore && restore->restoringSongs;
    if (!longListsFollow_) {
        answer(false);
    }
    return restore;
}

QFuture<std::optional<Library>> SnapshotPreload::readLongLists()
{
    // Before a successful waitFor, longListsFollow_ is false, so an early call answers no and the
    // future ends empty.
    answer(longListsFollow_);
    return longLists_;
}

void SnapshotPreload::answer(bool read)
{
    // set_value on a satisfied promise throws, so answered_ keeps every answer after the first
    // from reaching read_.
    if (!answered_) {
        answered_ = true;
        read_.set_value(read);
    }
}

} // namespace qf
