#pragma once

#include "core/DecodingError.h"
#include "core/KeyedValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// Shared implementation for enumerations whose cases map one to one onto raw texts in declaration order.
template <class Enum, std::size_t N> struct EnumRawValues {
    const char* typeName;
    std::array<std::string_view, N> raws;

    std::string_view raw(Enum value) const { return raws[static_cast<std::size_t>(value)]; }

    std::optional<Enum> parse(std::string_view raw) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (raws[i] == raw) {
                return static_cast<Enum>(i);
            }
        }
        return std::nullopt;
    }

    KeyedValue encode(Enum value) const { return KeyedValue(std::string(raw(value))); }

    Enum decode(const KeyedValue& value) const
    {
        const std::string& text = value.asString();
        if (auto parsed = parse(text)) {
            return *parsed;
        }
        throw DecodingError::dataCorrupted(std::string("Cannot initialize ") + typeName +
                                           " from invalid String value " + text);
    }
};

} // namespace qf
