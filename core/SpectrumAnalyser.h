#pragma once

#include "core/FFT.h"
#include "core/WinampVis.h"

#include <array>
#include <optional>
#include <span>

namespace qf {

// The classic 19-bar analyser with falling bars and floating peak dots, advancing in fixed 60 Hz
// steps. One per view, used on that view's thread only.
class SpectrumAnalyser {
public:
    static constexpr int bandCount = 76;
    using Bars = std::array<WinampVis::Bar, WinampVis::bars>;

    SpectrumAnalyser();

    void reset();
    // Advances to `now` (seconds on a monotonic clock) with the newest samples in time order; only
    // the first 512 are used, missing and non-finite ones count as 0. At most two steps per call.
    const Bars& step(std::span<const float> samples, double now);

    // No bar above the floor and no peak left to fall.
    bool settled() const;
    const Bars& bars() const { return bars_; }
    const std::array<float, WinampVis::bars>& falloff() const { return falloff_; }
    const std::array<int, WinampVis::bars>& peaks() const { return peaks_; }
    std::optional<double> lastStep() const { return lastStep_; }

    // 12 bands per octave from FFT magnitudes, Catmull-Rom interpolated at the band edges; the
    // 76th slot stays 0.
    static std::array<float, bandCount> bands(std::span<const float> magnitudes);

    bool operator==(const SpectrumAnalyser&) const = default;

private:
    FFT fft_;
    std::array<float, WinampVis::bars> falloff_{};
    // Peak heights in rows times 256.
    std::array<int, WinampVis::bars> peaks_{};
    // Fall speeds of the peaks in 1/256 rows per step.
    std::array<float, WinampVis::bars> peakSpeed_{};
    std::optional<double> lastStep_;
    Bars bars_{};
};

} // namespace qf
