/*
 * Runs snapshot jobs from a shared Queue on one thread. Callers push under the mutex and notify
 * wake, and run pops one job at a time and executes it outside the lock. A write job carries a
 * promise that completes when the write runs, when a later write replaces it, or when it is
 * refused after stopping is set. stop sets stopping and waits on ended until the thread has
 * drained the queue and set finished, then joins the thread, or detaches it if the deadline passes
 * first.
 */
#include "app/store/SnapshotWriter.h"

#include "core/AtomicFile.h"
#include "core/SnapshotStore.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

#include <malloc.h>

namespace qf {

struct SnapshotWriter::Queue {
    struct Job {
        std::function<void()> run;
        // Set for writes only: completed when the write has ended or been dropped.
        std::shared_ptr<std::promise<void>> written;
    };

    WriteFile writeFile;
    WriteFailed writeFailed;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<Job> jobs;
    std::optional<std::string> account;
    bool stopping = false;
    bool finished = false;

    // Under the lock.
    void push(Job job)
    {
        // Once stopping is set nothing new is queued, and a write's promise completes at once so
        // its waiter is not left hanging.
        if (stopping) {
            if (job.written) {
                job.written->set_value();
            }
            return;
        }
        // A new write removes every queued write that has not started and completes its promise;
        // removals and cleanups stay. For example, [cleanup, write A, write B] plus write C
        // becomes [cleanup, C].
        if (job.written) {
            std::erase_if(jobs, [](const Job& queued) {
                if (queued.written) {
                    queued.written->set_value();
                }
                return queued.written != nullptr;
            });
        }
        jobs.push_back(std::move(job));
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // Wakes on a new job or on stop; with stopping set, the remaining jobs still run
            // before the thread ends.
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // An empty queue here means stopping with nothing left; finished is set under the lock
            // so stop's predicate sees it.
            if (jobs.empty()) {
                finished = true;
                ended.notify_all();
                return;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            // The lock is released while a job runs so callers can keep queuing and a write job
            // can take the mutex to read account, which would otherwise deadlock.
            lock.unlock();
            job.run();
            const bool wrote = job.written != nullptr;
            if (wrote) {
                // The waiter is released right after the write, skip or failure, before the memory
                // trimming.
                job.written->set_value();
            }
            // Drops the job's copy of the state before the memory goes back.
            job = {};
            if (wrote) {
                // Encoding a large library on several threads leaves tens of MiB free in their
                // heaps, which the allocator would otherwise keep for the life of the process.
                ::malloc_trim(0);
            }
            lock.lock();
        }
    }
};

SnapshotWriter::SnapshotWriter(std::filesystem::path folder, WriteFile writeFile, WriteFailed writeFailed)
    : queue_(std::make_shared<Queue>())
{
    queue_->writeFailed = std::move(writeFailed);
    // Without a writeFile, writes go to SnapshotStore::write.
    queue_->writeFile =
        writeFile ? std::move(writeFile) : [](const Snapshot& snapshot, const std::filesystem::path& file) {
            SnapshotStore::write(snapshot, file);
        };
    // Queued directly, before the thread starts, so the cleanup of abandoned temporary files runs
    // ahead of any write.
    queue_->jobs.push_back(
        {[folder = std::move(folder)] { AtomicFile::removeAbandoned(folder, "snapshot-", ".plist", abandonedAge); },
         nullptr});
    // The thread keeps the queue alive, so that a write abandoned at the end can still finish.
    thread_ = std::thread([queue = queue_] { queue->run(); });
}

SnapshotWriter::~SnapshotWriter()
{
    stop(std::chrono::steady_clock::now() + stopBound);
}

void SnapshotWriter::setAccount(std::optional<std::string> account)
{
    std::lock_guard lock(queue_->mutex);
    queue_->account = std::move(account);
}

std::shared_future<void> SnapshotWriter::write(Snapshot snapshot, std::filesystem::path file)
{
    return enqueueWrite(std::move(snapshot), std::move(file), false);
}

void SnapshotWriter::writeLast(Snapshot snapshot, std::filesystem::path file, std::chrono::milliseconds bound)
{
    // The deadline is fixed before queuing, so the queuing itself counts against bound.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    enqueueWrite(std::move(snapshot), std::move(file), true);
    stop(deadline);
}

std::shared_future<void> SnapshotWriter::enqueueWrite(Snapshot snapshot, std::filesystem::path file, bool last)
{
    auto written = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = written->get_future().share();
    // The job runs on the thread, which owns the queue as long as it runs.
    Queue* queue = queue_.get();
    auto run = [queue, snapshot = std::move(snapshot), file = std::move(file)] {
        bool current = false;
        {
            std::lock_guard lock(queue->mutex);
            // The account is compared under the lock when the job runs, so a setAccount made after
            // queuing decides whether the write is skipped.
            current = queue->account == snapshot.account;
        }
        if (current) {
            try {
                queue->writeFile(snapshot, file);
            } catch (const std::exception& error) {
                // The previous file stays in place.
                if (queue->writeFailed) {
                    queue->writeFailed(error.what());
                }
            }
        }
    };
    {
        std::lock_guard lock(queue_->mutex);
        queue_->push({std::move(run), std::move(written)});
        // For writeLast, stopping is set after the push, so the last write is queued while every
        // later job is refused.
        queue_->stopping = queue_->stopping || last;
    }
    queue_->wake.notify_one();
    return future;
}

void SnapshotWriter::remove(std::filesystem::path file)
{
    {
        std::lock_guard lock(queue_->mutex);
        // Removal errors are ignored, and a file already gone is not one.
        queue_->push({[file = std::move(file)] {
                          std::error_code ignored;
                          std::filesystem::remove(file, ignored);
                      },
                      nullptr});
    }
    queue_->wake.notify_one();
}

void SnapshotWriter::stop(std::chrono::steady_clock::time_point deadline)
{
    // Once an earlier stop has joined or detached the thread, later calls do nothing, such as the
    // destructor's call after writeLast.
    if (!thread_.joinable()) {
        return;
    }
    std::unique_lock lock(queue_->mutex);
    queue_->stopping = true;
    queue_->wake.notify_one();
    if (queue_->ended.wait_until(lock, deadline, [this] { return queue_->finished; })) {
        lock.unlock();
        thread_.join();
    } else {
        lock.unlock();
        // The detached thread keeps its own queue_ copy, so the running job can finish after the
        // writer is gone.
        thread_.detach();
    }
}

} // namespace qf
