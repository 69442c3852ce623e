/*
 * Times each frame from frameStarted to frameEnded on a thread of its own, with all three sharing
 * one mutex-guarded start time and mark count. The watcher sleeps while no frame is open. Once a
 * frame is open, it waits until that frame's start plus the limit; if no mark came meanwhile, it
 * calls stalled_ once, outside the lock, and the thread ends.
 */
#include "app/milkdrop/MilkdropWatchdog.h"

namespace qf {

// thread_ is declared last, so the watcher starts only after the callback, limit, mutex and flags
// it reads are set up.
MilkdropWatchdog::MilkdropWatchdog(std::function<void()> stalled, Clock::duration limit)
    : stalled_(std::move(stalled)), limit_(limit), thread_([this] { watch(); })
{}

MilkdropWatchdog::~MilkdropWatchdog()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void MilkdropWatchdog::frameStarted()
{
    {
        const std::lock_guard lock(mutex_);
        ++marks_;
        startedAt_ = Clock::now();
    }
    changed_.notify_one();
}

void MilkdropWatchdog::frameEnded()
{
    {
        const std::lock_guard lock(mutex_);
        ++marks_;
        startedAt_.reset();
    }
    changed_.notify_one();
}

void MilkdropWatchdog::watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!startedAt_) {
            changed_.wait(lock);
            continue;
        }
        const std::uint64_t marks = marks_;
        const Clock::time_point deadline = *startedAt_ + limit_;
        if (changed_.wait_until(lock, deadline, [&] { return stopping_ || marks_ != marks; })) {
            continue;
        }
        lock.unlock();
        stalled_();
        return;
    }
}

} // namespace qf
