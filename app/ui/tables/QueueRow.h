#pragma once

#include "core/QueueEntry.h"

#include <string>
#include <variant>
#include <vector>

namespace qf {

// One row of the queue table: a block header or a queue entry.
struct QueueRow {
    struct Header {
        std::string title;
        std::string id; // accessibility identifier

        bool operator==(const Header&) const = default;
    };

    std::variant<Header, QueueEntry> value;

    const Header* header() const { return std::get_if<Header>(&value); }
    const QueueEntry* entry() const { return std::get_if<QueueEntry>(&value); }

    bool operator==(const QueueRow&) const = default;

    // "Playing next" and its entries when the user queued any, then always "Next up" and the rest.
    static std::vector<QueueRow> rows(const std::vector<QueueEntry>& upNext);
    // Same count, and at every index both entries or both the same header: the table can show the
    // new rows in place without inserting or removing any.
    static bool sameShape(const std::vector<QueueRow>& a, const std::vector<QueueRow>& b);
    // The number of entries above a row index (an index beyond the end counts them all).
    static std::int64_t offsetAbove(const std::vector<QueueRow>& rows, std::int64_t row);
};

} // namespace qf
