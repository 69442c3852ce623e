/*
 * Counts slots in use against count_ and queues waiters in a deque; a released slot goes to the
 * front waiter, resumed through a queued call on context_.
 */
#include "platform/musickit/RequestSlots.h"

#include <QMetaObject>

#include <algorithm>

namespace qf {

RequestSlots::RequestSlots(int count) : count_(std::max(1, count)) {}

bool RequestSlots::Acquire::await_ready()
{
    // No free slot is taken while anyone waits, so newcomers cannot pass the queue.
    if (slots_.inUse_ < slots_.count_ && slots_.waiting_.empty()) {
        ++slots_.inUse_;
        return true;
    }
    return false;
}

void RequestSlots::Acquire::await_suspend(std::coroutine_handle<> waiter)
{
    slots_.waiting_.push_back(waiter);
}

void RequestSlots::release()
{
    if (waiting_.empty()) {
        --inUse_;
        return;
    }
    const std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    QMetaObject::invokeMethod(
        &context_, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace qf
