#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace qf {

// Where the latest load of the library or of Home stands, so that a screen never says Loading
// for a load that has ended and keeps a failure in view until a load succeeds.
struct LoadStatus {
    bool running = false;
    // Why the latest load failed, as the user reads it; none once a load succeeds.
    std::optional<std::string> failure;

    bool operator==(const LoadStatus&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::LoadStatus> {
    std::size_t operator()(const qf::LoadStatus& value) const;
};
