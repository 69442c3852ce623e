#pragma once

#include "core/DecodingError.h"
#include "core/KeyedValue.h"
#include "core/RawValues.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// Raw texts plus keyed encoding for enumerations whose cases map one to one onto raw texts in case order.
template <class Enum, std::size_t N> struct EnumRawValues {
    const char* typeName;
    std::array<std::string_view, N> raws;

    std::string_view raw(Enum value) const { return RawValues::of(value, raws); }

    std::optional<Enum> parse(std::string_view raw) const { return RawValues::find<Enum>(raw, raws); }

    KeyedValue encode(Enum value) const { return KeyedValue(std::string(raw(value))); }

    template <class Value> Enum decode(const Value& value) const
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
