#pragma once

#include "core/BinaryPlist.h"
#include "core/KeyedValue.h"

#include <cstddef>
#include <span>

namespace qf {

// The number of objects and references a property list's tree will need, so that the writer's lists
// are allocated once. A deferred list is counted from its first elements.
struct TreeCount {
    std::span<const BinaryPlist::Deferred> deferred;
    std::size_t objects = 0;
    std::size_t refs = 0;
    std::size_t payloadBytes = 0; // of texts, keys and data

    void add(const KeyedValue& value);
};

} // namespace qf
