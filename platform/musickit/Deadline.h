#pragma once

#include <QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace qf {

class DeadlineSignal : public QObject {
    Q_OBJECT
signals:
    void settled();
};

template <typename T> struct DeadlineOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    DeadlineSignal signal;
};

template <typename T> QCoro::Task<> settleOutcome(QCoro::Task<T> task, std::shared_ptr<DeadlineOutcome<T>> outcome)
{
    try {
        T value = co_await std::move(task);
        outcome->value.emplace(std::move(value));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
    emit outcome->signal.settled();
}

// Awaits a task for at most `limit`: its value, its failure, or none when time ran out. A task
// that overruns keeps running on its own and its result is dropped.
template <typename T> QCoro::Task<std::optional<T>> awaitWithin(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto outcome = std::make_shared<DeadlineOutcome<T>>();
    {
        auto runner = settleOutcome(std::move(task), outcome);
    }
    if (!outcome->finished) {
        co_await qCoro(&outcome->signal, &DeadlineSignal::settled, limit);
    }
    if (!outcome->finished) {
        co_return std::nullopt;
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    co_return std::move(outcome->value);
}

} // namespace qf
