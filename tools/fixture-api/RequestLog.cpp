/*
 * Keeps a bounded, mutex-guarded history of answered requests: record() appends and evicts the
 * oldest entry when full, clear() empties it, and json() takes a snapshot under the same lock.
 */
#include "tools/fixture-api/RequestLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qf::fixture {

void RequestLog::record(const std::string& method, const std::string& target)
{
    std::lock_guard lock(mutex);
    // Evicting before appending keeps the size at most capacity.
    if (entries.size() == capacity) {
        entries.pop_front();
    }
    entries.push_back({method, target});
}

void RequestLog::clear()
{
    std::lock_guard lock(mutex);
    entries.clear();
}

std::string RequestLog::json() const
{
    QJsonArray list;
    {
        // Only the copy into the array is locked; serialization happens after the lock is
        // released.
        std::lock_guard lock(mutex);
        for (const Entry& entry : entries) {
            list.append(QJsonObject{{"method", QString::fromStdString(entry.method)},
                                    {"target", QString::fromStdString(entry.target)}});
        }
    }
    return QJsonDocument(QJsonObject{{"requests", list}}).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace qf::fixture
