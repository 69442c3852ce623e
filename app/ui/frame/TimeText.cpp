#include "app/ui/frame/TimeText.h"

#include <cmath>
#include <cstdint>

namespace qf {

namespace {

// Whole seconds, truncated; clamped so that no conversion leaves the integer range (about
// 31,000 years, far past any track).
std::int64_t wholeSeconds(double seconds)
{
    constexpr double largest = 1e12;
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    return static_cast<std::int64_t>(std::trunc(std::min(seconds, largest)));
}

} // namespace

QString timecode(double seconds)
{
    const std::int64_t s = wholeSeconds(seconds);
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString spokenDuration(double seconds)
{
    const std::int64_t s = wholeSeconds(seconds);
    return QStringLiteral("%1 minutes %2 seconds").arg(s / 60).arg(s % 60);
}

} // namespace qf
