#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace qf {

// One value of a result line's JSON. Integers and doubles stay apart, so a count prints as 3 and
// a duration of three milliseconds as 3.0; object keys are kept in byte order.
struct ResultValue {
    using Array = std::vector<ResultValue>;
    using Object = std::map<std::string, ResultValue>;

    ResultValue(bool flag) : value(flag) {}
    ResultValue(int number) : value(std::int64_t{number}) {}
    ResultValue(std::int64_t number) : value(number) {}
    ResultValue(double number) : value(number) {}
    ResultValue(const char* text) : value(std::string(text)) {}
    ResultValue(std::string text) : value(std::move(text)) {}
    ResultValue(Array array) : value(std::move(array)) {}
    ResultValue(Object object) : value(std::move(object)) {}

    bool operator==(const ResultValue&) const = default;

    std::variant<bool, std::int64_t, double, std::string, Array, Object> value;
};

} // namespace qf
