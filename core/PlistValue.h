#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace qf {

// One node of a property list: the value tree that BinaryPlist reads and writes.
struct PlistValue {
    struct Null {
        bool operator==(const Null&) const = default;
    };
    // Seconds since 2001-01-01 UTC, kept apart from plain reals because the file tells them apart.
    struct Date {
        double seconds = 0;
        bool operator==(const Date&) const = default;
    };
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue, std::less<>>;
    // Strings are UTF-8.
    using Variant = std::variant<Null, bool, std::int64_t, double, Date, Data, std::string, Array, Dictionary>;

    Variant value;

    bool operator==(const PlistValue&) const = default;
};

} // namespace qf
