/*
 * Declares the song list orders, a list of all four, and their conversions to and from raw texts.
 */
#pragma once

#include "core/RawValue.h"

#include <array>
#include <string_view>

namespace qf {

// The order of the library's song list.
enum class SongSort { title, artist, album, dateAdded };

// Lists the orders in declaration order, matching the raws table in the source file.
inline constexpr std::array<SongSort, 4> allSongSorts = {SongSort::title, SongSort::artist, SongSort::album,
                                                         SongSort::dateAdded};

std::string_view rawValue(SongSort sort);
template <> std::optional<SongSort> fromRawValue<SongSort>(std::string_view raw);

} // namespace qf
