// Frames per second of the MilkDrop window at 800 x 480, rendering a preset from the
// distribution's projectm-data through our projectM adapter on the X display (Xvfb in CI), with
// music in the ring, and the processor time it takes in cores (1.0: one core busy all the time;
// with LIBGL_ALWAYS_SOFTWARE=1, Mesa's software OpenGL). Reports them; never fails on them.

#include "app/engine/MilkdropRing.h"
#include "app/engine/milkdrop/MilkdropView.h"
#include "app/engine/milkdrop/ProjectM.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace qf {
namespace {

double processSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One fixed preset, so runs compare.
const std::filesystem::path preset = "/usr/share/projectM/presets/presets_milkdrop_200/Aderrasi - Kevlar Tunnel.milk";

void childFramesPerSecond(benchmark::State& state)
{
#ifndef QF_PROJECTM_ADAPTER
    state.SkipWithError("built without the projectM adapter");
    return;
#else
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !std::filesystem::exists(preset)) {
        state.SkipWithError("needs an X display and projectm-data");
        return;
    }
    int argc = 1;
    char name[] = "MilkdropChildBench";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const std::optional<ProjectM> api = ProjectM::load(QF_PROJECTM_ADAPTER);
    std::string folder = (std::filesystem::temp_directory_path() / "qf-milkdrop-bench-XXXXXX").string();
    if (!api || mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("the adapter does not load");
        return;
    }
    const std::filesystem::path presets = std::filesystem::path(folder) / "presets";
    std::filesystem::create_directory(presets);
    std::filesystem::copy_file(preset, presets / preset.filename());
    auto ring = MilkdropRing::open(std::filesystem::path(folder) / "ring", true);
    std::vector<float> left(44100), right(44100);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 220 * double(i) / 44100));
        right[i] = -left[i];
    }
    ring->push(left.data(), right.data(), static_cast<std::int64_t>(left.size()));

    MilkdropView view(ring, *api, presets);
    view.resize(800, 480);
    int frames = 0;
    QObject::connect(&view, &QOpenGLWindow::frameSwapped, [&frames] { ++frames; });
    view.show();
    QEventLoop warmUp;
    QTimer::singleShot(1000, &warmUp, &QEventLoop::quit);
    warmUp.exec();
    for (auto _ : state) {
        frames = 0;
        QElapsedTimer clock;
        clock.start();
        const double processorStart = processSeconds();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(clock.elapsed()) / 1000.0;
        state.counters["fps"] = frames / seconds;
        state.counters["cpuCores"] = (processSeconds() - processorStart) / seconds;
    }
    view.close();
    std::filesystem::remove_all(folder);
#endif
}
BENCHMARK(childFramesPerSecond)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace qf
