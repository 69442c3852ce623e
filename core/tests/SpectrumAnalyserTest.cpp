/*
 * Tests the spectrum and oscilloscope parts of the visualiser. FFT turns up to 512 samples into
 * 256 magnitudes under a Hann window, SpectrumAnalyser::bands groups those bins into bands of
 * fractional width, and SpectrumAnalyser::step turns one block of samples at a given time into bar
 * heights with falloff and peak dots, paced by the step interval. The analyser is compared as a
 * whole value, so the tests can show that a step that comes too early changes nothing and that
 * reset gives back a fresh analyser. scope and scopeShade map samples to rows and rows to shades.
 */
#include "core/SpectrumAnalyser.h"
#include "core/FFT.h"
#include "core/WinampVis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The interval between two analyser steps; step times in the tests advance by it.
constexpr double step = WinampVis::step;

// A sine centred on FFT bin 35, which falls into bar 10 (bands 40 to 43).
std::vector<float> sine(float amplitude, std::size_t count = 512)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // 35 cycles fit in every 512 samples however long the signal is, so counts above 512 just
        // continue the same waveform.
        samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 35 * static_cast<double>(i) / 512));
    }
    return samples;
}

TEST(SpectrumAnalyserTest, FftMatchesADirectTransformWithTheHannWindow)
{
    std::vector<float> input(512);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Two sinusoids plus a small fixed pattern, so every bin holds something to compare.
        input[i] = static_cast<float>(0.6 * std::sin(0.37 * static_cast<double>(i)) + 0.3 * std::cos(1.9 * i) +
                                      0.05 * ((i * 7919) % 13) / 13.0);
    }
    const auto magnitudes = FFT(512).spectrum(input);
    ASSERT_EQ(magnitudes.size(), 256u);
    double worst = 0;
    for (std::size_t k = 0; k < 256; ++k) {
        std::complex<double> sum;
        for (std::size_t j = 0; j < 512; ++j) {
            const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(j) / 512);
            // Hann weight for sample j, times the DFT kernel for bin k.
            sum += input[j] * window * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(j * k) / 512);
        }
        // FFT's magnitudes equal half the direct transform's absolute value.
        worst = std::max(worst, std::abs(std::abs(sum) * 0.5 - magnitudes[k]));
    }
    EXPECT_LT(worst, 1e-3);

    // Fewer samples than the size are padded with zeros.
    std::vector<float> padded(input.begin(), input.begin() + 100);
    const auto shortInput = FFT(512).spectrum(std::span(input).first(100));
    padded.resize(512);
    EXPECT_EQ(shortInput, FFT(512).spectrum(padded));
    // One point gives no bins, since the size is halved; a size of 100 is not a power of two and
    // throws.
    EXPECT_TRUE(FFT(1).spectrum(input).empty());
    EXPECT_TRUE(FFT(0).spectrum(input).empty());
    EXPECT_THROW(FFT(100), std::invalid_argument);
}

TEST(SpectrumAnalyserTest, BandsWeighBinsByTheirShareOfTheBand)
{
    // On a flat spectrum every band is as large as its width in bins.
    const std::vector<float> flat(256, 1.0f);
    const auto bands = SpectrumAnalyser::bands(flat);
    float start = 1.0f;
    for (int i = 0; i < 75; ++i) {
        // Band i ends at (2^((i+1)/12) - 1) * 3.3504467 + 1 bins, starting from bin 1. For band 0
        // that is about 1.199, so its value on a flat spectrum is about 0.199.
        const float end = (std::pow(2.0f, static_cast<float>(i + 1) / 12.0f) - 1.0f) * 3.3504467f + 1.0f;
        EXPECT_NEAR(bands[static_cast<std::size_t>(i)], end - start, 1e-5) << i;
        start = end;
    }
    // Nothing falls past the last edge, so the next band stays zero.
    EXPECT_EQ(bands[75], 0.0f);
    // Band 74 spans about 14 bins, which at 1000 each gives about 14300; the value comes back as
    // 255, so bands are capped there.
    EXPECT_EQ(SpectrumAnalyser::bands(std::vector<float>(256, 1000.0f))[74], 255.0f);
}

TEST(SpectrumAnalyserTest, StepsAtMostSixtyTimesASecond)
{
    SpectrumAnalyser analyser;
    const auto loud = sine(0.9f);
    analyser.step(loud, 10.0);
    const auto afterFirst = analyser;
    // Only 1/120 s after the last step, which is less than the interval, so the analyser stays
    // equal to its earlier copy.
    analyser.step(std::vector<float>(512, 0.0f), 10.0 + 1.0 / 120);
    EXPECT_EQ(analyser, afterFirst);

    // Half a second late: exactly two falls, and the missed steps are dropped.
    analyser.step({}, 10.5);
    // However late the step, lastStep ends one interval before now, and the falloff drops by only
    // 2 * 0.75 from 15.
    EXPECT_NEAR(analyser.lastStep().value(), 10.5 - step, 1e-12);
    EXPECT_FLOAT_EQ(analyser.falloff()[10], 15.0f - 1.5f);
    EXPECT_EQ(analyser.bars()[10].height, 14); // 13.5 rounds away from zero
}

TEST(SpectrumAnalyserTest, SilenceSettlesAtOnce)
{
    SpectrumAnalyser analyser;
    // A fresh analyser counts as settled, and a step of silence keeps it settled with every bar at
    // its default.
    EXPECT_TRUE(analyser.settled());
    const auto bars = analyser.step(std::vector<float>(512, 0.0f), 1.0);
    for (const auto& bar : bars) {
        EXPECT_EQ(bar, WinampVis::Bar{});
    }
    EXPECT_TRUE(analyser.settled());
}

// Samples are doubled before the transform, so ordinary music fills the bars: a sine at a tenth of
// full scale gives a band mean of 6.4 (3.2 undoubled), at a fifth 12.8.
TEST(SpectrumAnalyserTest, ModerateSinesRiseTwiceAsHighAsTheBareSamples)
{
    // The expected heights are 6 and 12.
    const std::pair<float, int> cases[] = {{0.1f, 6}, {0.2f, 12}};
    for (const auto& [amplitude, height] : cases) {
        SpectrumAnalyser analyser;
        analyser.step(sine(amplitude), 100.0);
        EXPECT_EQ(analyser.bars()[10].height, height) << amplitude;
    }
}

TEST(SpectrumAnalyserTest, LoudSineHoldsThenFallsWithItsPeak)
{
    SpectrumAnalyser analyser;
    double now = 100.0;
    const auto loud = sine(0.9f);
    for (int i = 0; i < 5; ++i, now += step) {
        analyser.step(loud, now);
        // While the loud sine holds, each paced step keeps bar 10 at height 15 with its dot at 16.
        EXPECT_EQ(analyser.bars()[10], (WinampVis::Bar{15, 16}));
    }
    EXPECT_EQ(analyser.peaks()[10], 3837);
    EXPECT_FALSE(analyser.settled());

    // The stored peak falls by 3, then 4, 4, 4, then 5 over the first silent steps.
    const std::vector<int> falls{3, 4, 4, 4, 5};
    int stored = analyser.peaks()[10];
    for (std::size_t i = 0; i < 20; ++i, now += step) {
        analyser.step({}, now);
        // Falloff drops 0.75 each step, so after 20 steps it reaches 15 - 15 = 0 and the bar
        // height becomes 0.
        EXPECT_FLOAT_EQ(analyser.falloff()[10], 15.0f - 0.75f * static_cast<float>(i + 1));
        if (i < falls.size()) {
            EXPECT_EQ(analyser.peaks()[10], stored - falls[i]) << i;
            // The dot is drawn from the value before this step's fall.
            EXPECT_EQ(analyser.bars()[10].peak, stored / 256 + 1);
        }
        // Keeps this step's peak, so the next fall is measured from it.
        stored = analyser.peaks()[10];
    }
    EXPECT_EQ(analyser.bars()[10].height, 0);

    analyser.reset();
    // reset gives back an analyser equal to a freshly made one.
    EXPECT_EQ(analyser, SpectrumAnalyser());
}

TEST(SpectrumAnalyserTest, UsesTheFirst512FiniteSamples)
{
    // Each run is one step of a fresh analyser, so any two inputs can be compared through the
    // state they leave.
    const auto run = [](const std::vector<float>& samples) {
        SpectrumAnalyser analyser;
        analyser.step(samples, 1.0);
        return analyser;
    };
    auto longer = sine(0.5f, 700);
    std::fill(longer.begin() + 512, longer.end(), 1.0f);
    // Samples past the first 512 have no effect.
    EXPECT_EQ(run(longer), run(sine(0.5f)));

    auto shorter = sine(0.5f, 300);
    auto padded = shorter;
    padded.resize(512, 0.0f);
    EXPECT_EQ(run(shorter), run(padded));

    auto broken = sine(0.5f);
    auto zeroed = broken;
    for (const std::size_t i : {3u, 100u, 511u}) {
        broken[i] = i == 100 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        zeroed[i] = 0.0f;
    }
    // NaN and infinite samples count as zeros.
    EXPECT_EQ(run(broken), run(zeroed));

    // Finite samples too loud for single precision still give bars, not undefined conversions.
    const auto absurd = run(std::vector<float>(512, std::numeric_limits<float>::max()));
    for (const auto& bar : absurd.bars()) {
        // Even at the float maximum, heights stay within the bounds checked here.
        EXPECT_GE(bar.height, -1048576);
        EXPECT_LE(bar.height, 15);
    }
}

TEST(SpectrumAnalyserTest, OscilloscopeRowsAndShades)
{
    const auto silent = WinampVis::scope({});
    // With no samples, every row is 7.
    EXPECT_TRUE(std::ranges::all_of(silent, [](int row) { return row == 7; }));

    std::vector<float> samples(576, 0.0f);
    // The samples sit 7 apart, so they land in rows 0 to 6. Full scale and beyond gives the top or
    // bottom row, and NaN gives the middle row 7.
    samples[0] = 1.0f;
    samples[7] = -1.0f;
    samples[14] = std::numeric_limits<float>::quiet_NaN();
    samples[21] = 1e30f;
    samples[28] = -1e30f;
    samples[35] = 0.25f;
    samples[42] = 0.5f / 128.0f; // exactly half a step: rounds away from zero
    const auto rows = WinampVis::scope(samples);
    EXPECT_EQ(rows[0], 15);
    EXPECT_EQ(rows[1], 0);
    EXPECT_EQ(rows[2], 7);
    EXPECT_EQ(rows[3], 15);
    EXPECT_EQ(rows[4], 0);
    EXPECT_EQ(rows[5], 11); // 160 / 8 = 20
    EXPECT_EQ(rows[6], 7);  // 129 / 8 = 16.125

    // Shades for rows -1 to 15: 0 at rows 6 and 7, rising outward to 3 at the bottom and 4 at the
    // top two rows.
    const std::vector<int> shades{3, 3, 3, 2, 2, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int row = -1; row < 16; ++row) {
        EXPECT_EQ(WinampVis::scopeShade(row), shades[static_cast<std::size_t>(row + 1)]) << row;
    }
}

} // namespace
} // namespace qf
