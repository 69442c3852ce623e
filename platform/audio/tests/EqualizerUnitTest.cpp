/*
 * Checks the equalizer by sending one-second sines through a unit and comparing output with input
 * RMS in decibels. The cases cover band boosts and cuts at their centres, preamp, a band far from
 * the tone, a gain change between runs on the same unit, bands at or above half the sample rate,
 * and band indices out of range. Each case builds its own unit and sets the sample rate, gains and
 * preamp before processing.
 */
#include "platform/audio/EqualizerUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace qf {
namespace {

// Steady-state RMS ratio of a sine through the unit, measured after the filters settle.
double response(EqualizerUnit& unit, double frequency, double sampleRate)
{
    // One second of audio, so 48000 frames at 48 kHz.
    const int frames = static_cast<int>(sampleRate);
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = right[i] = static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * frequency * i / sampleRate));
    }
    // The unit processes in place, so the dry signal is copied before it is overwritten.
    const std::vector<float> input = left;
    float* planes[2] = {left.data(), right.data()};
    // The signal goes in 1024-frame chunks, with a shorter last chunk, so state must carry across
    // calls.
    for (int done = 0; done < frames; done += 1024) {
        float* chunk[2] = {planes[0] + done, planes[1] + done};
        unit.process(chunk, 2, std::min(1024, frames - done));
    }
    double in = 0, out = 0;
    // At 48 kHz the measurement starts at frame 24000.
    for (int i = frames / 2; i < frames; ++i) {
        EXPECT_TRUE(std::isfinite(left[i]));
        EXPECT_EQ(left[i], right[i]);
        in += double(input[i]) * input[i];
        out += double(left[i]) * left[i];
    }
    // Both sums cover the same frames, so a halved amplitude gives 0.5.
    return std::sqrt(out / in);
}

double decibels(double ratio)
{
    // A ratio of 2 gives about 6.02 dB and 0.5 about -6.02 dB.
    return 20 * std::log10(ratio);
}

TEST(EqualizerUnit, BandsBoostAndCutAtTheirCentreAndPreampScalesEverything)
{
    struct Case {
        int band;
        float gain;
        float preamp;
        double frequency;
        double expectedDb;
    };
    // Band gain and preamp add up: 12 dB on band 4 with -6 dB preamp expects 6 dB at 1 kHz.
    const std::vector<Case> cases{
        {4, 6, 0, 1000, 6},      {0, -12, 0, 60, -12}, {7, 9, 0, 12000, 9},
        {4, 0, -6, 1000, -6},    {4, 12, -6, 1000, 6}, {2, 12, 0, 3000, 0.3}, // two octaves away: little effect
        {9, -20, 0, 16000, -20},
    };
    for (const Case& c : cases) {
        // A fresh unit for each case, so no gain from an earlier case carries over.
        EqualizerUnit unit;
        unit.setSampleRate(48000);
        unit.setGain(c.band, c.gain);
        unit.setGlobalGain(c.preamp);
        EXPECT_NEAR(decibels(response(unit, c.frequency, 48000)), c.expectedDb, 0.4)
            << "band " << c.band << " gain " << c.gain << " preamp " << c.preamp;
    }
}

TEST(EqualizerUnit, NewSettingsApplyAtTheNextBuffer)
{
    EqualizerUnit unit;
    unit.setSampleRate(44100);
    EXPECT_NEAR(decibels(response(unit, 1000, 44100)), 0, 0.05);
    unit.setGain(4, -6);
    // The same unit keeps its filter state between runs, so the new gain must take effect without
    // a reset.
    EXPECT_NEAR(decibels(response(unit, 1000, 44100)), -6, 0.3);
    unit.setGain(4, 0);
    EXPECT_NEAR(decibels(response(unit, 1000, 44100)), 0, 0.05);
}

TEST(EqualizerUnit, BandsAtOrAboveHalfTheSampleRateAreBypassed)
{
    EqualizerUnit unit;
    unit.setSampleRate(22050); // Nyquist 11025 Hz: the four top bands cannot be realised
    for (int band = 6; band < EqualizerUnit::bandCount; ++band) {
        unit.setGain(band, 24);
    }
    EqualizerUnit reference;
    reference.setSampleRate(22050);
    reference.setGain(6, 24);
    // Only the 6 kHz band acts: the same response as a unit with that band alone.
    EXPECT_NEAR(response(unit, 10000, 22050), response(reference, 10000, 22050), 1e-4);
}

TEST(EqualizerUnit, IgnoresBandsOutsideTheTen)
{
    EqualizerUnit unit;
    unit.setGain(-1, 12);
    unit.setGain(EqualizerUnit::bandCount, 12);
    // This unit never gets setSampleRate before processing at 44100, yet the response must stay
    // flat.
    EXPECT_NEAR(decibels(response(unit, 1000, 44100)), 0, 0.05);
}

} // namespace
} // namespace qf
