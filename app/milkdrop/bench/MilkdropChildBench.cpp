// Frames per second of the MilkDrop window at its default 800 x 480 and at 1920 x 1200, each in a
// process of its own as the MilkDrop child is, rendering a preset from the distribution's
// projectm-data through our projectM adapter on the X display (Xvfb in CI, whose screen must hold
// the window), with music in the ring, and the processor time that process takes over 10 seconds
// in cores, all its threads counted (1.0: one core busy all the time; with
// LIBGL_ALWAYS_SOFTWARE=1, Mesa's software OpenGL). Reports them; never fails on them.

#include "app/engine/MilkdropRing.h"
#include "app/milkdrop/MilkdropView.h"
#include "app/milkdrop/ProjectM.h"
#include "core/ProcessTime.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace qf {
namespace {

double processSeconds()
{
    return std::chrono::duration<double>(ProcessTime::used()).count();
}

// One fixed preset, so runs compare.
const std::filesystem::path preset = "/usr/share/projectM/presets/presets_milkdrop_200/Aderrasi - Kevlar Tunnel.milk";

struct Measured {
    double fps = 0;
    double cpuCores = 0;
};

#ifdef QF_PROJECTM_ADAPTER
// Shows the window at the size and measures it, in a process of its own like the child's:
// projectM 3.1 makes one instance per process. Nothing when the adapter does not load.
std::optional<Measured> measureWindow(int width, int height)
{
    int argc = 1;
    char name[] = "MilkdropChildBench";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    MilkdropView::prepareProcess();
    QGuiApplication application(argc, argv);
    const std::optional<ProjectM> api = ProjectM::load(QF_PROJECTM_ADAPTER);
    std::string folder = (std::filesystem::temp_directory_path() / "qf-milkdrop-bench-XXXXXX").string();
    if (!api || mkdtemp(folder.data()) == nullptr) {
        return std::nullopt;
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

    Measured measured;
    {
        MilkdropView view(ring, *api, presets);
        view.resize(width, height);
        int frames = 0;
        QObject::connect(&view, &QOpenGLWindow::frameSwapped, [&frames] { ++frames; });
        view.show();
        QEventLoop warmUp;
        QTimer::singleShot(2000, &warmUp, &QEventLoop::quit);
        warmUp.exec();
        frames = 0;
        QElapsedTimer clock;
        clock.start();
        const double processorStart = processSeconds();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(clock.elapsed()) / 1000.0;
        measured = {frames / seconds, (processSeconds() - processorStart) / seconds};
        view.close();
    }
    std::filesystem::remove_all(folder);
    return measured;
}
#endif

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
    for (auto _ : state) {
        int result[2];
        if (::pipe(result) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t window = ::fork();
        if (window == 0) {
            ::close(result[0]);
            const std::optional<Measured> measured = measureWindow(int(state.range(0)), int(state.range(1)));
            if (measured && ::write(result[1], &*measured, sizeof(Measured)) != sizeof(Measured)) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(result[1]);
        Measured measured;
        const bool complete = window > 0 && ::read(result[0], &measured, sizeof measured) == sizeof measured;
        ::close(result[0]);
        if (window > 0) {
            ::waitpid(window, nullptr, 0);
        }
        if (!complete) {
            state.SkipWithError("the window's process gave no figures (does the adapter load?)");
            break;
        }
        state.counters["fps"] = measured.fps;
        state.counters["cpuCores"] = measured.cpuCores;
    }
#endif
}
BENCHMARK(childFramesPerSecond)->Args({800, 480})->Args({1920, 1200})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace qf
