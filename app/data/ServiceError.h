#pragma once

#include <stdexcept>
#include <string>
#include <variant>

namespace qf {

// A failure of the music service's own web API writes; its text is shown to the user as it is.
class ServiceError : public std::runtime_error {
public:
    struct Http {
        int status = 0;
        bool operator==(const Http&) const = default;
    };
    struct NotEditable {
        bool operator==(const NotEditable&) const = default;
    };
    struct BadURL {
        bool operator==(const BadURL&) const = default;
    };
    // A playlist the service has not yet confirmed, so it has no id to write to.
    struct StillBeingCreated {
        std::string playlist;
        bool operator==(const StillBeingCreated&) const = default;
    };
    using Reason = std::variant<Http, NotEditable, BadURL, StillBeingCreated>;

    explicit ServiceError(Reason reason);

    const Reason& reason() const { return reason_; }
    std::string description() const { return what(); }

    static std::string describe(const Reason& reason);

private:
    Reason reason_;
};

} // namespace qf
