/*
 * Turns a playback state at a given date into the elapsed time and bar length shown. Non-finite
 * values are replaced by 0, so the texts, the fraction and seek times are all computed from finite
 * numbers.
 */
#include "app/ui/transport/ProgressReading.h"

#include "app/ui/frame/TimeText.h"

#include <algorithm>
#include <cmath>

namespace qf {

ProgressReading ProgressReading::of(const PlaybackState& playback, double reference)
{
    ProgressReading reading;
    reading.elapsed = playback.elapsed(reference);
    if (!std::isfinite(reading.elapsed)) {
        reading.elapsed = 0;
    }
    const double duration = playback.length();
    // NaN, infinities and lengths of 0 or less all become 0, which makes fraction 0 and seekTime
    // empty.
    reading.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    return reading;
}

double ProgressReading::fraction() const
{
    return duration > 0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 0;
}

QString ProgressReading::elapsedText() const
{
    return timecode(elapsed);
}

QString ProgressReading::remainingText() const
{
    // Clamped at 0, so an elapsed time past the length shows 0 rather than a negative time.
    return timecode(std::max(0.0, duration - elapsed));
}

QString ProgressReading::accessibleValue() const
{
    return QStringLiteral("%1 of %2").arg(timecode(elapsed), timecode(duration));
}

std::optional<double> ProgressReading::seekTime(double x, double width) const
{
    if (duration <= 0 || !(width > 0) || !std::isfinite(x)) {
        return std::nullopt;
    }
    // Scales x linearly; for example, x = 60 in a width of 240 on a 200 s length gives 50 s.
    return x * duration / width;
}

} // namespace qf
