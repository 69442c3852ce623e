#pragma once

#include "core/Collection.h"
#include "core/KeyedValue.h"

#include <functional>
#include <vector>

namespace qf {

// The content of the Home page.
struct Home {
    std::vector<Collection> recentlyPlayed;
    std::vector<Collection> recommendations;

    // {"recentlyPlayed", "recommendations"}
    KeyedValue encode() const;
    // From a KeyedValue or, reading a file in place, a BinaryPlist::Node.
    template <class Value> static Home decode(const Value& value);

    bool operator==(const Home&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::Home> {
    std::size_t operator()(const qf::Home& home) const;
};
