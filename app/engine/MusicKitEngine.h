#pragma once

#include <string>
#include <variant>

namespace qf {

// The playback engine for catalog and library items; it also declares the error that both
// engines raise.
class MusicKitEngine {
public:
    class EngineError;
};

class MusicKitEngine::EngineError : public std::exception {
public:
    // The item that cannot be played, by its display name.
    struct Unavailable {
        std::string name;
        bool operator==(const Unavailable&) const = default;
    };
    using Value = std::variant<Unavailable>;

    static EngineError unavailable(std::string name) { return EngineError(Unavailable{std::move(name)}); }

    const Value& value() const { return value_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const EngineError& other) const { return value_ == other.value_; }

private:
    explicit EngineError(Value value)
        : value_(std::move(value)), description_(std::get<Unavailable>(value_).name + " is not available to play.")
    {}

    Value value_;
    std::string description_;
};

} // namespace qf
