#pragma once

#include <optional>
#include <string_view>

namespace qf {

// Enumerations with text raw values specialise this: the case for a raw text, or nothing.
template <class Enum> std::optional<Enum> fromRawValue(std::string_view raw);

} // namespace qf
