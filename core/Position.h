#pragma once

#include "core/KeyedValue.h"

#include <functional>

namespace qf {

// The playback clock: media time `anchor` held at `date` and advances at `rate` (0 or 1).
struct Position {
    double anchor = 0; // seconds
    double date = 0;   // seconds since 2001-01-01 UTC
    double rate = 0;

    // Anchor 0 at the distant past, halted.
    static Position zero();

    // anchor + (now - date) * rate, never below 0; a result that is not a number gives 0.
    double elapsed(double now) const;

    // {"anchor", "date", "rate"}
    KeyedValue encode() const;
    static Position decode(const KeyedValue& value);

    bool operator==(const Position&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::Position> {
    std::size_t operator()(const qf::Position& position) const;
};
