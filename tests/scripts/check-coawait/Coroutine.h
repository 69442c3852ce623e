#pragma once

// The least a coroutine needs, for the cases of scripts/check-coawait: a task that runs at once
// and an awaitable that never suspends.

#include <coroutine>
#include <exception>
#include <functional>
#include <string>

struct Task {
    struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_value(int) {}
        void unhandled_exception() { std::terminate(); }
    };
};

struct Ready {
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    int await_resume() const noexcept { return 1; }
};

inline Ready ready()
{
    return {};
}

inline Ready readyFor(const std::string&)
{
    return {};
}

inline Ready readyAfter(const std::function<int()>&)
{
    return {};
}

inline int use(int value)
{
    return value;
}
