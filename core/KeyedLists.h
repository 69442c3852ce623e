#pragma once

#include "core/KeyedValue.h"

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

    template <class T, class Value> static std::vector<T> decode(const Value& value)
    {
        const auto& array = value.asArray();
        std::vector<T> items;
        items.reserve(array.size());
        for (const auto& element : array) {
            items.push_back(T::decode(element));
        }
        return items;
    }
};

} // namespace qf
