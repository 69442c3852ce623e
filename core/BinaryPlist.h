#pragma once

#include "core/KeyedValue.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf {

// The compact binary property-list format ("bplist00").
struct BinaryPlist {
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Deeper nesting is refused on both sides, so nothing written here is unreadable here.
    static constexpr int maxDepth = 256;

    // Throws Error when a string is not valid UTF-8 or the tree is nested too deeply.
    static std::vector<std::uint8_t> write(const KeyedValue& root);

    // Throws Error for anything that is not a well-formed binary property list; never reads outside `bytes`.
    static KeyedValue read(std::span<const std::uint8_t> bytes);
};

} // namespace qf
