#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace qf {

// Small helpers for std::hash specialisations of records.
struct Hashing {
    static void combine(std::size_t& seed, std::size_t value)
    {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }

    // Numerically equal doubles (0.0 and -0.0) must hash alike.
    static std::size_t real(double value) { return value == 0 ? 0 : std::hash<double>{}(value); }

    static std::size_t of(double value) { return real(value); }

    template <class T> static std::size_t of(const T& value) { return std::hash<T>{}(value); }

    template <class T> static std::size_t of(const std::optional<T>& value) { return value ? of(*value) + 1 : 0; }

    template <class T> static std::size_t of(const std::vector<T>& values)
    {
        std::size_t seed = values.size();
        for (const T& value : values) {
            combine(seed, of(value));
        }
        return seed;
    }
};

} // namespace qf
