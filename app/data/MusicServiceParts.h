#pragma once

// What the files of MusicService share, beside its header: the hop to the worker, tasks that ran
// side by side settled one by one, and the ids and JSON members that the web API's paths and replies
// are made of. Not for the service's callers.
#include "app/data/MusicService.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QThread>
#include <QUrl>

#include <qcoro/qcorothread.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace qf {
namespace serviceParts {

inline std::string text(const QString& value)
{
    return value.toStdString();
}

inline ItemRef refOf(const MusicItemID& id, bool library)
{
    return library ? ItemRef::library(text(id.rawValue)) : ItemRef::catalog(text(id.rawValue));
}

// Thrown inside a library load whose sibling request failed, so that it stops early.
struct LoadCancelled {};

template <typename Task> struct TaskValue;

template <typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool cancelled = false;
};

template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        T value = co_await std::move(task);
        outcome.value.emplace(std::move(value));
    } catch (const LoadCancelled&) {
        outcome.cancelled = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

inline const QLatin1String pendingPrefix("pending:");

// An id as one path segment; none for an id that is empty, a dot segment or not yet known to
// the server (a playlist still being created).
inline std::optional<QString> pathSegment(const std::string& raw)
{
    const QString id = QString::fromStdString(raw);
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") || id.startsWith(pendingPrefix)) {
        return std::nullopt;
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

inline bool isPending(const ItemRef& ref)
{
    const LibraryID* id = ref.libraryID();
    return id && QString::fromStdString(id->raw()).startsWith(pendingPrefix);
}

inline QJsonValue member(const QJsonValue& value, QLatin1String key)
{
    return value.toObject().value(key);
}

inline std::optional<std::int64_t> integer(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (number != std::trunc(number) || std::abs(number) > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

} // namespace serviceParts

template <typename Body> std::invoke_result_t<Body&> MusicService::onWorker(Body& body)
{
    using Value = typename serviceParts::TaskValue<std::invoke_result_t<Body&>>::type;
    QThread* caller = QThread::currentThread();
    co_await QCoro::moveToThread(&worker_);
    std::exception_ptr error;
    if constexpr (std::is_void_v<Value>) {
        try {
            co_await body();
        } catch (...) {
            error = std::current_exception();
        }
        co_await QCoro::moveToThread(caller);
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<Value> result;
        try {
            Value value = co_await body();
            result.emplace(std::move(value));
        } catch (...) {
            error = std::current_exception();
        }
        co_await QCoro::moveToThread(caller);
        if (error) {
            std::rethrow_exception(error);
        }
        co_return std::move(*result);
    }
}

} // namespace qf
