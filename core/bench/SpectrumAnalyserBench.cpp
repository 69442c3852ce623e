/*
 * Times two hot paths in microseconds: one spectrum analyser step over a fixed two-tone window,
 * and building oscilloscope rows from a constant window.
 */
#include "core/SpectrumAnalyser.h"

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

void BM_AnalyserStep(benchmark::State& state)
{
    std::vector<float> samples(WinampVis::fftSamples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Two sines with peaks of 0.4 and 0.2 keep every sample within ±0.6.
        samples[i] = 0.4f * std::sin(0.21f * static_cast<float>(i)) + 0.2f * std::sin(1.3f * static_cast<float>(i));
    }
    SpectrumAnalyser analyser;
    double now = 0;
    for (auto _ : state) {
        // The clock advances by one step each iteration, so every call sees a later time.
        now += WinampVis::step;
        benchmark::DoNotOptimize(analyser.step(samples, now));
    }
}
BENCHMARK(BM_AnalyserStep)->Unit(benchmark::kMicrosecond);

void BM_OscilloscopeRows(benchmark::State& state)
{
    const std::vector<float> samples(WinampVis::scopeSamples, 0.3f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WinampVis::scope(samples));
    }
}
BENCHMARK(BM_OscilloscopeRows)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qf
