#pragma once

#include "core/PlaybackState.h"

#include <QString>

#include <optional>

namespace qf {

// What the progress line shows at one moment: the elapsed time, the length the bar stands for,
// and the texts around it. A length that is unknown (not a finite number above 0) counts as 0:
// the bar stays empty and a click seeks nowhere, so nothing ever seeks to or draws a non-number.
struct ProgressReading {
    double elapsed = 0;
    double duration = 0;

    // The playback's elapsed time at `reference` (a date), capped at the track's duration.
    static ProgressReading of(const PlaybackState& playback, double reference);

    // How much of the bar is filled, 0…1.
    double fraction() const;
    QString elapsedText() const;
    // The time left, without a sign.
    QString remainingText() const;
    // "<elapsed> of <duration>".
    QString accessibleValue() const;
    // The time a click `x` into a bar `width` wide seeks to; none while the length is unknown.
    std::optional<double> seekTime(double x, double width) const;

    bool operator==(const ProgressReading&) const = default;
};

} // namespace qf
