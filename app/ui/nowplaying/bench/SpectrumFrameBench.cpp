// One frame of the now-playing spectrum: the analyser's step over 512 samples plus the paint of the
// 19 bars; and what the page costs while it is hidden.
#include "app/engine/VisTap.h"
#include "app/ui/nowplaying/SpectrumView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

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

// Ticks of a playing view that is never shown during a second of event loop: 0 is the cost.
void hiddenTicks(benchmark::State& state)
{
    VisTap tap;
    fill(tap);
    for (auto _ : state) {
        SpectrumView view(tap, [] { return 0.0; });
        view.setPlaying(true);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        state.counters["ticks"] = view.ticks();
    }
}
BENCHMARK(hiddenTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
