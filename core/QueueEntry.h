#pragma once

#include "core/KeyedValue.h"
#include "core/Track.h"
#include "core/Uuid.h"

#include <functional>

namespace qf {

// One place in the queue; its identity in lists and tables is `id`.
struct QueueEntry {
    Uuid id;
    Track track;
    bool isUserQueued = false; // "Playing next" rather than "Next up"

    // {"id", "track", "isUserQueued"}
    KeyedValue encode() const;
    static QueueEntry decode(const KeyedValue& value);

    bool operator==(const QueueEntry&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::QueueEntry> {
    std::size_t operator()(const qf::QueueEntry& entry) const;
};
