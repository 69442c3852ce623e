#include "app/store/SnapshotWriter.h"

#include "core/SnapshotStore.h"

#include <system_error>

namespace qf {

SnapshotWriter::SnapshotWriter() : thread_([this] { run(); }) {}

SnapshotWriter::~SnapshotWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SnapshotWriter::setAccount(std::optional<std::string> account)
{
    std::lock_guard lock(mutex_);
    account_ = std::move(account);
}

std::shared_future<void> SnapshotWriter::write(Snapshot snapshot, std::filesystem::path file)
{
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    enqueue([this, snapshot = std::move(snapshot), file = std::move(file), done] {
        bool current = false;
        {
            std::lock_guard lock(mutex_);
            current = account_ == snapshot.account;
        }
        if (current) {
            try {
                SnapshotStore::write(snapshot, file);
            } catch (const std::exception&) {
                // A failed write leaves the previous file in place; nothing to tell the user.
            }
        }
        done->set_value();
    });
    return future;
}

void SnapshotWriter::remove(std::filesystem::path file)
{
    enqueue([file = std::move(file)] {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    });
}

void SnapshotWriter::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SnapshotWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace qf
