/*
 * Turns each block of audio samples into bar heights with floating peak dots. The samples are
 * doubled and transformed by the FFT. bands gathers the magnitudes into log-spaced bands, and each
 * bar averages four consecutive bands. falloff_, peaks_ and peakSpeed_ carry the motion from one
 * step to the next, while lastStep_ paces steps at WinampVis::step.
 */
#include "core/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// A bar falls 0.75 rows per step. A peak starts falling at 3/256 rows per step, and that speed
// grows 1.1 times each step.
constexpr float fallPerStep = 0.75f;
constexpr float peakStartSpeed = 3.0f;
constexpr float peakAcceleration = 1.1f;
// Far beyond any real band value; keeps the conversion to an integer defined for absurd input.
constexpr float lowestTarget = -1048576.0f;
// A peak never stands above 15 rows, so a larger fall speed empties it just the same.
constexpr float fastestPeakFall = 65536.0f;

// Band i spans the FFT bins from edge i to edge i + 1; 12 bands per octave.
const std::array<float, SpectrumAnalyser::bandCount>& bandEdges()
{
    static const auto edges = [] {
        std::array<float, SpectrumAnalyser::bandCount> result{};
        result[0] = 1.0f;
        for (std::size_t i = 1; i < result.size(); ++i) {
            // Edges grow geometrically from bin 1: edge 12 is (2 - 1) * 3.3504467 + 1 ≈ 4.35, and
            // edge 24 is 3 * 3.3504467 + 1 ≈ 11.05.
            result[i] = (std::pow(2.0f, static_cast<float>(i) / 12.0f) - 1.0f) * 3.3504467f + 1.0f;
        }
        return result;
    }();
    return edges;
}

} // namespace

SpectrumAnalyser::SpectrumAnalyser() : fft_(WinampVis::fftSamples) {}

void SpectrumAnalyser::reset()
{
    *this = SpectrumAnalyser();
}

bool SpectrumAnalyser::settled() const
{
    return std::ranges::all_of(falloff_, [](float height) { return height <= 0.0f; }) &&
           std::ranges::all_of(peaks_, [](int peak) { return peak == 0; });
}

const SpectrumAnalyser::Bars& SpectrumAnalyser::step(std::span<const float> samples, double now)
{
    // The first call has no earlier step, so it is due at once.
    const double due = lastStep_ ? *lastStep_ + WinampVis::step : now;
    // A call up to 1 ms early still counts as due.
    if (now + 0.001 < due) {
        return bars_;
    }
    const double late = std::max(0.0, now - due) / WinampVis::step;
    // Far behind, the missed steps are dropped rather than caught up later.
    const int steps = late >= 1.0 ? 2 : 1;
    // Clamping to now minus one step keeps dropped steps from building up as a backlog.
    lastStep_ = std::max(due + (steps - 1) * WinampVis::step, now - WinampVis::step);

    std::array<float, WinampVis::fftSamples> input{};
    const std::size_t count = std::min(samples.size(), input.size());
    for (std::size_t i = 0; i < count; ++i) {
        input[i] = std::isfinite(samples[i]) ? samples[i] * 2.0f : 0.0f;
    }
    const auto band = bands(fft_.spectrum(input));

    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const float mean = (band[4 * i] + band[4 * i + 1] + band[4 * i + 2] + band[4 * i + 3]) * 0.25f;
        float target = 0.0f;
        // Means above 15 stop at the top row and NaN gives 0. Other values are truncated toward
        // zero, so a mean of 7.9 gives row 7.
        if (mean > 15.0f) {
            target = 15.0f;
        } else if (!std::isnan(mean)) {
            target = std::trunc(std::max(mean, lowestTarget));
        }
        int shown = 0;
        for (int repeat = 0; repeat < steps; ++repeat) {
            falloff_[i] = std::max(falloff_[i] - fallPerStep, target);
            // A bar that reaches its peak pushes the peak up and restarts its fall at the starting
            // speed.
            if (std::lround(falloff_[i] * 256.0f) >= peaks_[i]) {
                peaks_[i] = static_cast<int>(falloff_[i] * 256.0f);
                peakSpeed_[i] = peakStartSpeed;
            }
            // The dot shows the peak as it stood before this step's fall.
            shown = peaks_[i];
            peaks_[i] -= static_cast<int>(std::lround(std::min(peakSpeed_[i], fastestPeakFall)));
            peakSpeed_[i] *= peakAcceleration;
            if (peaks_[i] <= 0) {
                peaks_[i] = 0;
            }
        }
        bars_[i].height = static_cast<int>(std::lround(falloff_[i]));
        const int peakRow = shown / 256;
        // A peak below one row shows no dot; a peak in row 3 is drawn at 4.
        bars_[i].peak = peakRow >= 1 ? std::optional(peakRow + 1) : std::nullopt;
    }
    return bars_;
}

std::array<float, SpectrumAnalyser::bandCount> SpectrumAnalyser::bands(std::span<const float> magnitudes)
{
    const auto size = static_cast<int>(magnitudes.size());
    const auto value = [&](int k) { return k >= 0 && k < size ? magnitudes[static_cast<std::size_t>(k)] : 0.0f; };
    const auto catmullRom = [&](int j, float x) {
        // The four points j - 1 to j + 2 feed the spline. Below bin 0 the first magnitude repeats,
        // and past the end value gives 0.
        const float g = j - 1 < 0 ? value(0) : value(j - 1);
        const float h = value(j);
        const float l = value(j + 1);
        const float m = value(j + 2);
        const float r = (l - g) * 0.5f;
        const float t = (h - l) * 1.5f + (m - g) * 0.5f;
        return h + x * (r + x * (x * t + (g - h + r - t)));
    };

    const auto& edges = bandEdges();
    std::array<float, bandCount> result{};
    for (int i = 0; i < bandCount - 1; ++i) {
        const float start = edges[static_cast<std::size_t>(i)];
        const float end = edges[static_cast<std::size_t>(i) + 1];
        const int j = static_cast<int>(std::floor(start));
        const int last = std::min(static_cast<int>(std::floor(end)), size - 1);
        // Only the part of the first bin inside the band counts. Band 0 spans 1 to about 1.2, so j
        // and last are both 1 and the weight is about 0.2.
        const float weight = j == last ? end - start : static_cast<float>(j + 1) - start;
        float sum = weight * catmullRom(j, start - static_cast<float>(j));
        for (int k = j + 1; k < last; ++k) {
            sum += value(k);
        }
        if (last > j) {
            sum += (end - static_cast<float>(last)) * value(last);
        }
        // A band's sum is capped at 255.
        result[static_cast<std::size_t>(i)] = std::min(sum, 255.0f);
    }
    return result;
}

} // namespace qf
