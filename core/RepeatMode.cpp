/*
 * Cycles the repeat mode and converts it to and from its raw strings through one shared table, so
 * parsing, encoding and decoding agree.
 */
#include "core/RepeatMode.h"

#include "core/BinaryPlist.h"
#include "core/EnumRawValues.h"

namespace qf {

namespace {

constexpr EnumRawValues<RepeatMode, 3> raws{"RepeatMode", {"off", "all", "one"}};

} // namespace

RepeatMode next(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off:
        return RepeatMode::all;
    case RepeatMode::all:
        return RepeatMode::one;
    case RepeatMode::one:
        break;
    }
    // one, and any value outside the enum, wraps to off.
    return RepeatMode::off;
}

std::string_view rawValue(RepeatMode mode)
{
    return raws.raw(mode);
}

template <> std::optional<RepeatMode> fromRawValue<RepeatMode>(std::string_view raw)
{
    return raws.parse(raw);
}

KeyedValue encode(RepeatMode mode)
{
    return raws.encode(mode);
}

template <class Value> RepeatMode decodeRepeatMode(const Value& value)
{
    return raws.decode(value);
}

// Explicit instantiations let the template body stay in this file for both value kinds.
template RepeatMode decodeRepeatMode(const KeyedValue&);
template RepeatMode decodeRepeatMode(const BinaryPlist::Node&);

} // namespace qf
