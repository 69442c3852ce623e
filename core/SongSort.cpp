/*
 * Maps each SongSort to a fixed text and back through RawValues, using the raws table, whose
 * entries follow the enum's declaration order.
 */
#include "core/SongSort.h"

#include "core/RawValues.h"

namespace qf {

namespace {

constexpr std::array<std::string_view, 4> raws = {"title", "artist", "album", "dateAdded"};

} // namespace

std::string_view rawValue(SongSort sort)
{
    return RawValues::of(sort, raws);
}

template <> std::optional<SongSort> fromRawValue<SongSort>(std::string_view raw)
{
    return RawValues::find<SongSort>(raw, raws);
}

} // namespace qf
