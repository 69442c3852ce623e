#pragma once

#include "core/Track.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qf {

// Type-select over song titles, whatever column has focus: the first row, from a start row on and
// wrapping around, whose title begins with the typed text, ignoring case, diacritics and width.
struct TitleTypeSelect {
    static std::optional<std::size_t> find(const std::vector<Track>& tracks, std::string_view typed,
                                           std::size_t startRow);
};

} // namespace qf
