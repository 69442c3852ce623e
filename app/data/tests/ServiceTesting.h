#pragma once

#include <QCoroTask>
#include <QTemporaryDir>

#include <exception>
#include <optional>

namespace qf::test {

// Runs a task to its end in a nested event loop on the calling thread and returns its result or
// rethrows its error.
template <typename T> T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    auto body = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(body());
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}

inline void run(QCoro::Task<> task)
{
    std::exception_ptr error;
    auto body = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(body());
    if (error) {
        std::rethrow_exception(error);
    }
}

// The tokens the loopback servers of these tests accept.
void useTestTokens();

} // namespace qf::test
