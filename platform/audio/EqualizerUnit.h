#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace qf {

// Ten peaking biquads one octave wide, then a global gain ("preamp"), all in dB. Settings are
// written on any one control thread and picked up by the audio thread at its next buffer without
// a lock: the writer stores the values and then raises a version number.
class EqualizerUnit {
public:
    static constexpr int bandCount = 10;
    static constexpr std::array<float, bandCount> frequencies{60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
    static constexpr double bandwidthOctaves = 1.0;
    static constexpr int maxChannels = 2;

    void setGain(int band, float decibels);
    void setGlobalGain(float decibels);
    void setSampleRate(double sampleRate);
    float gain(int band) const { return gains_[band].load(std::memory_order_relaxed); }

    // Audio thread only: filters the planes in place.
    void process(float* const* planes, int channels, int frames) noexcept;

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        bool active = false;
    };
    struct State {
        double z1 = 0, z2 = 0;
    };

    void refresh() noexcept;

    std::array<std::atomic<float>, bandCount> gains_{};
    std::atomic<float> globalGain_{0};
    std::atomic<double> sampleRate_{44100};
    std::atomic<std::uint32_t> version_{1};

    // Owned by the audio thread.
    std::uint32_t seenVersion_ = 0;
    std::array<Biquad, bandCount> filters_{};
    std::array<std::array<State, maxChannels>, bandCount> states_{};
    float linearGain_ = 1;
};

} // namespace qf
