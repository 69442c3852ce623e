/*
 * Turns the up-next entries into display rows. A Playing next header with the user-queued entries
 * appears only when at least one such entry exists; an always-present Next up header with the rest
 * follows. Each group keeps the input order.
 */
#include "app/ui/tables/QueueRow.h"

#include <algorithm>

namespace qf {

std::vector<QueueRow> QueueRow::rows(const std::vector<QueueEntry>& upNext)
{
    std::vector<QueueRow> rows;
    // Room for every entry plus both headers.
    rows.reserve(upNext.size() + 2);
    auto addEntries = [&](bool userQueued) {
        for (const QueueEntry& entry : upNext) {
            if (entry.isUserQueued == userQueued) {
                rows.push_back({entry});
            }
        }
    };
    if (std::any_of(upNext.begin(), upNext.end(), [](const QueueEntry& e) { return e.isUserQueued; })) {
        rows.push_back({Header{"Playing next", "queue-playing-next"}});
        addEntries(true);
    }
    rows.push_back({Header{"Next up", "queue-next-up"}});
    addEntries(false);
    return rows;
}

bool QueueRow::sameShape(const std::vector<QueueRow>& a, const std::vector<QueueRow>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Header* headerA = a[i].header();
        const Header* headerB = b[i].header();
        if ((headerA == nullptr) != (headerB == nullptr) || (headerA && headerA->id != headerB->id)) {
            return false;
        }
    }
    return true;
}

std::int64_t QueueRow::offsetAbove(const std::vector<QueueRow>& rows, std::int64_t row)
{
    // Counts the entries above a table row, skipping headers: for the rows header, A, B, header,
    // C, row 4 gives 2. A negative row gives 0, and a row past the end counts every entry.
    const std::size_t end = row < 0 ? 0 : std::min(rows.size(), static_cast<std::size_t>(row));
    return std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const QueueRow& r) { return r.entry() != nullptr; });
}

} // namespace qf
