#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace qf::test {

// Runs a task to its end in a nested event loop and returns its result or rethrows its error.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(run());
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}

} // namespace qf::test
