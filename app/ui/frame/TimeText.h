#pragma once

#include <QString>

namespace qf {

// Clock text for durations and positions: "0:59", "12:34", "1:00:00". Anything not a finite,
// non-negative number shows as "0:00"; huge values are clamped rather than overflowing.
QString timecode(double seconds);

// Words for accessibility labels: "2 minutes 5 seconds" (always plural, both parts). Values that
// are not finite or negative read as "0 minutes 0 seconds"; huge values are clamped.
QString spokenDuration(double seconds);

} // namespace qf
