#pragma once

#include <stdexcept>
#include <string>

namespace qf {

// Thrown when a keyed value does not have the shape a record expects.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };

    DecodingError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}

    Kind kind() const { return kind_; }

    static DecodingError keyNotFound(const std::string& key);
    static DecodingError typeMismatch(const std::string& expected);
    static DecodingError dataCorrupted(const std::string& description);

private:
    Kind kind_;
};

} // namespace qf
