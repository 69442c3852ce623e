#pragma once

#include "core/KeyedValue.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace qf {

// Encoding and decoding of record lists as keyed arrays.
struct KeyedLists {
    template <class T> static KeyedValue encode(const std::vector<T>& items)
    {
        KeyedValue::Array array;
        array.reserve(items.size());
        for (const T& item : items) {
            array.push_back(item.encode());
        }
        return KeyedValue(std::move(array));
    }

    // The first `limit` elements; the rest are not decoded.
    template <class T, class Value>
    static std::vector<T> decode(const Value& value, std::size_t limit = std::numeric_limits<std::size_t>::max())
    {
        // Values read in place may decode a long list on several threads.
        if constexpr (requires { value.template decodeEach<T>(limit); }) {
            return value.template decodeEach<T>(limit);
        } else {
            const auto& array = value.asArray();
            const std::size_t count = std::min(limit, array.size());
            std::vector<T> items;
            items.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                items.push_back(T::decode(array[i]));
            }
            return items;
        }
    }
};

} // namespace qf
