/*
 * Filters audio buffers in place through ten peaking biquads and then a global gain. Setters on a
 * control thread store atomics and then bump version_; process() on the audio thread notices the
 * new version, rebuilds coefficients and gain in refresh(), then filters. Filter history is kept
 * across buffers, so each call continues the previous one.
 */
#include "platform/audio/EqualizerUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf {

void EqualizerUnit::setGain(int band, float decibels)
{
    // Out-of-range bands are ignored, so gains_ is never indexed outside its ten slots.
    if (band < 0 || band >= bandCount) {
        return;
    }
    gains_[band].store(decibels, std::memory_order_relaxed);
    // The release increment after the relaxed store lets the audio thread, which reads version_
    // with acquire, see this gain once it sees the new version.
    version_.fetch_add(1, std::memory_order_release);
}

void EqualizerUnit::setGlobalGain(float decibels)
{
    globalGain_.store(decibels, std::memory_order_relaxed);
    version_.fetch_add(1, std::memory_order_release);
}

void EqualizerUnit::setSampleRate(double sampleRate)
{
    sampleRate_.store(sampleRate, std::memory_order_relaxed);
    version_.fetch_add(1, std::memory_order_release);
}

void EqualizerUnit::refresh() noexcept
{
    const double rate = sampleRate_.load(std::memory_order_relaxed);
    for (int band = 0; band < bandCount; ++band) {
        Biquad& filter = filters_[band];
        const double gain = gains_[band].load(std::memory_order_relaxed);
        const double frequency = frequencies[band];
        const bool wasActive = filter.active;
        // A band at or above the Nyquist frequency has no stable peaking filter: it is bypassed.
        filter.active = gain != 0 && std::isfinite(gain) && rate > 0 && frequency < rate / 2;
        if (!filter.active) {
            continue;
        }
        // A band coming out of bypass starts from zero history rather than samples from before it
        // was bypassed.
        if (!wasActive) {
            states_[band] = {};
        }
        // Peaking filter after R. Bristow-Johnson's cookbook, bandwidth in octaves.
        const double a = std::pow(10.0, gain / 40);
        // With a = 10^(gain/40), 6 dB gives a ≈ 1.41; w0 is the centre frequency in radians per
        // sample, 1000 Hz at 44100 Hz being about 0.142.
        const double w0 = 2 * std::numbers::pi * frequency / rate;
        const double alpha = std::sin(w0) * std::sinh(std::numbers::ln2 / 2 * bandwidthOctaves * w0 / std::sin(w0));
        const double a0 = 1 + alpha / a;
        filter.b0 = (1 + alpha * a) / a0;
        filter.b1 = -2 * std::cos(w0) / a0;
        filter.b2 = (1 - alpha * a) / a0;
        // For a peaking filter the normalised feedback a1 equals the feedforward b1.
        filter.a1 = filter.b1;
        filter.a2 = (1 - alpha / a) / a0;
    }
    const double global = globalGain_.load(std::memory_order_relaxed);
    // A non-finite global gain falls back to unity; -6 dB gives 10^(-6/20) ≈ 0.50.
    linearGain_ = std::isfinite(global) ? static_cast<float>(std::pow(10.0, global / 20)) : 1.0F;
}

void EqualizerUnit::process(float* const* planes, int channels, int frames) noexcept
{
    // version_ starts at 1 and seenVersion_ at 0, so the first buffer always refreshes.
    const std::uint32_t version = version_.load(std::memory_order_acquire);
    if (version != seenVersion_) {
        seenVersion_ = version;
        refresh();
    }
    // Planes past the second are left unfiltered, since states_ holds history for two channels
    // only.
    channels = std::min(channels, maxChannels);
    for (int band = 0; band < bandCount; ++band) {
        const Biquad& f = filters_[band];
        if (!f.active) {
            continue;
        }
        if (channels == 2) {
            // Both channels in one pass: two independent recursions keep the pipeline busy.
            State l = states_[band][0];
            State r = states_[band][1];
            float* left = planes[0];
            float* right = planes[1];
            for (int i = 0; i < frames; ++i) {
                const double xl = left[i];
                const double xr = right[i];
                const double yl = f.b0 * xl + l.z1;
                const double yr = f.b0 * xr + r.z1;
                l.z1 = f.b1 * xl - f.a1 * yl + l.z2;
                r.z1 = f.b1 * xr - f.a1 * yr + r.z2;
                l.z2 = f.b2 * xl - f.a2 * yl;
                r.z2 = f.b2 * xr - f.a2 * yr;
                left[i] = static_cast<float>(yl);
                right[i] = static_cast<float>(yr);
            }
            states_[band] = {l, r};
            continue;
        }
        // Any other count, mono included, filters only the first plane with channel 0's history.
        State s = states_[band][0];
        float* samples = planes[0];
        for (int i = 0; i < frames; ++i) {
            const double x = samples[i];
            const double y = f.b0 * x + s.z1;
            s.z1 = f.b1 * x - f.a1 * y + s.z2;
            s.z2 = f.b2 * x - f.a2 * y;
            samples[i] = static_cast<float>(y);
        }
        states_[band][0] = s;
    }
    if (linearGain_ != 1.0F) {
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < frames; ++i) {
                planes[c][i] *= linearGain_;
            }
        }
    }
}

} // namespace qf
