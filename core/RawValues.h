#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace qf {

// Raw-text lookups for enumerations whose raw values are listed in case order.
struct RawValues {
    template <class Enum, std::size_t N>
    static std::string_view of(Enum value, const std::array<std::string_view, N>& raws)
    {
        return raws[static_cast<std::size_t>(value)];
    }

    template <class Enum, std::size_t N>
    static std::optional<Enum> find(std::string_view raw, const std::array<std::string_view, N>& raws)
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (raws[i] == raw) {
                return static_cast<Enum>(i);
            }
        }
        return std::nullopt;
    }
};

} // namespace qf
