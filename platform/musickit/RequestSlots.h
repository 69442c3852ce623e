#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

namespace qf {

// A fixed number of slots shared by the coroutines of one thread: acquire() waits until a slot is
// the caller's, in the order the callers asked. A released slot passes straight to the longest
// waiter, which resumes from the event loop rather than inside release().
class RequestSlots {
public:
    // Holds an acquired slot until it goes out of scope.
    class Held {
    public:
        explicit Held(RequestSlots& owner) : slots_(owner) {}
        ~Held() { slots_.release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        RequestSlots& slots_;
    };

    class Acquire {
    public:
        explicit Acquire(RequestSlots& owner) : slots_(owner) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}

    private:
        RequestSlots& slots_;
    };

    explicit RequestSlots(int count);
    RequestSlots(const RequestSlots&) = delete;
    RequestSlots& operator=(const RequestSlots&) = delete;

    // co_await it, then release the slot (a Held does).
    Acquire acquire() { return Acquire(*this); }
    void release();

private:
    int count_;
    int inUse_ = 0;
    std::deque<std::coroutine_handle<>> waiting_;
    // Queues the resumption of a waiter on this thread's event loop.
    QObject context_;
};

} // namespace qf
