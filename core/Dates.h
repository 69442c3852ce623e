#pragma once

namespace qf {

// Dates are seconds since 2001-01-01 00:00:00 UTC.
struct Dates {
    // The earliest representable date: 0001-01-01 00:00:00 UTC.
    static constexpr double distantPast = -63114076800.0;
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double unixEpochOffset = 978307200.0;
};

} // namespace qf
