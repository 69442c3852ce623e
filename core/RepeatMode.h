#pragma once

#include "core/KeyedValue.h"
#include "core/RawValue.h"

#include <array>
#include <string_view>

namespace qf {

enum class RepeatMode { off, all, one };

inline constexpr std::array<RepeatMode, 3> allRepeatModes = {RepeatMode::off, RepeatMode::all, RepeatMode::one};

// off -> all -> one -> off
RepeatMode next(RepeatMode mode);

std::string_view rawValue(RepeatMode mode);
template <> std::optional<RepeatMode> fromRawValue<RepeatMode>(std::string_view raw);

KeyedValue encode(RepeatMode mode);
// From a KeyedValue or a BinaryPlist::Node.
template <class Value> RepeatMode decodeRepeatMode(const Value& value);

} // namespace qf
