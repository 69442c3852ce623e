// One frame of the now-playing spectrum: the analyser's step over 512 samples plus the paint of the
// 19 bars; and what the page costs while it is hidden.
#include "app/engine/VisTap.h"
#include "app/ui/nowplaying/SpectrumView.h"

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace qf {
namespace {

void fill(VisTap& tap)
{
    std::vector<float> samples(8192);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.6 * std::sin(2 * std::numbers::pi * 440 * double(i) / 44100) +
                           0.3 * std::sin(2 * std::numbers::pi * 3000 * double(i) / 44100));
    const float* planes[] = {samples.data()};
    tap.push(AudioBuffer{planes, 1, int(samples.size()), 44100});
}

void spectrumFrame(benchmark::State& state)
{
    VisTap tap;
    fill(tap);
    double now = 0;
    SpectrumView view(tap, [&now] { return now; });
    view.setPlaying(true);
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        now += 1.0 / 60;
        view.tick();
        target.fill(Qt::black);
        view.render(&target);
    }
}
BENCHMARK(spectrumFrame)->Unit(benchmark::kMicrosecond);

// Ticks and CPU time of a playing view that is never shown, over a second of event loop.
void hiddenTicks(benchmark::State& state)
{
    VisTap tap;
    fill(tap);
    for (auto _ : state) {
        SpectrumView view(tap, [] { return 0.0; });
        view.setPlaying(true);
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["ticks"] = view.ticks();
    }
}
BENCHMARK(hiddenTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf
