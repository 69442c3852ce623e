/*
 * Widens the offset list to eight-byte entries once an offset outgrows four bytes.
 */
#include "core/OffsetList.h"

#include <utility>

namespace qf {

void OffsetList::widen()
{
    ByteSink widened(entries.size() / narrow * wide * 2);
    for (std::size_t index = 0; index < size(); ++index) {
        store(widened.grow(wide), (*this)[index], wide);
    }
    entries = std::move(widened);
    // The width is set only after the copy, because the reads above still decode entries at the
    // old four-byte width.
    width = wide;
}

} // namespace qf
