#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace qf::test {

// Runs a task to its end in a nested event loop and rethrows its error (QCoro::waitFor alone never
// returns when the task throws).
inline void await(QCoro::Task<void> task)
{
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error) {
        std::rethrow_exception(error);
    }
}

// The same, returning the task's result.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    await([&]() -> QCoro::Task<> {
        T value = co_await std::move(task);
        result.emplace(std::move(value));
    }());
    return std::move(*result);
}

} // namespace qf::test
