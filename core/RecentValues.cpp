/*
 * Sizes and clears the two-way set table that find and add search by hash.
 */
#include "core/RecentValues.h"

#include "core/Pages.h"

#include <algorithm>
#include <bit>

namespace qf {

void RecentValues::reset(std::size_t values)
{
    constexpr std::size_t maxSets = std::size_t{1} << 13;
    // Example: 1000 values give 1024 sets (2048 entries), 5 values give 16 sets, and the count
    // stops at 8192 sets; powers of two let mask pick a set.
    const std::size_t sets = std::min(maxSets, std::bit_ceil(std::max<std::size_t>(values, 16)));
    const std::size_t size = sets * ways;
    mask = sets - 1;
    // A table already of this size is refilled with empty entries instead of being allocated and
    // mapped again.
    if (entries.size() == size && size > 0) {
        std::fill(entries.begin(), entries.end(), Entry{});
        return;
    }
    entries = std::vector<Entry>();
    entries.reserve(size);
    Pages::populateForWrite(entries.data(), entries.capacity() * sizeof(Entry));
    entries.resize(size);
}

} // namespace qf
