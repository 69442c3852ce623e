#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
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

    // A map's entry: its key and its value.
    template <class First, class Second> static std::size_t of(const std::pair<First, Second>& entry)
    {
        std::size_t seed = of(entry.first);
        combine(seed, of(entry.second));
        return seed;
    }

    template <class T> static std::size_t of(const std::vector<T>& values)
    {
        std::size_t seed = values.size();
        for (const T& value : values) {
            combine(seed, of(value));
        }
        return seed;
    }

    // Equal sets, maps and multisets hash alike in any order: a sum of their elements' mixed hashes.
    template <class Container, class ElementHash>
    static std::size_t unordered(const Container& values, ElementHash elementHash)
    {
        std::size_t sum = values.size();
        for (const auto& value : values) {
            sum += mix(elementHash(value));
        }
        return sum;
    }

    template <class Container> static std::size_t unordered(const Container& values)
    {
        return unordered(values, [](const auto& value) { return of(value); });
    }

private:
    // The finaliser of SplitMix64, so that summed hashes of small integers do not cancel out.
    static std::size_t mix(std::size_t value)
    {
        std::uint64_t z = value + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return static_cast<std::size_t>(z ^ (z >> 31));
    }
};

} // namespace qf
