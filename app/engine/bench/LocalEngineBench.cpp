// Local playback costs: how long a load takes to reach the output, and how many times faster
// than real time one core decodes and equalizes.

#include "app/engine/LocalEngine.h"
#include "core/Url.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/EqualizerUnit.h"
#include "platform/audio/ManualAudioOutput.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace qf {
namespace {

// LocalEngine needs a Qt application object. One is made on the first call and kept for the rest
// of the process.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "LocalEngineBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A ten-second stereo tone at 44.1 kHz in the given encoding, made once per run.
std::string toneFile(const QString& name, const QStringList& codec)
{
    // The directory is static, so each tone is generated at most once per run, and the files are
    // removed when the directory is destroyed at exit.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFile::exists(path)) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=44100:duration=10", "-ac", "2"}
                                   << codec << path);
        ffmpeg.waitForFinished(120000);
    }
    return path.toStdString();
}

std::string fileFor(int format)
{
    // Format 0 is a 256 kbit/s MP3. Any other value gives FLAC with ffmpeg's default settings.
    return format == 0 ? toneFile("tone.mp3", {"-c:a", "libmp3lame", "-b:a", "256k"}) : toneFile("tone.flac", {});
}

void FirstBufferAfterLoad(benchmark::State& state)
{
    application();
    const std::string path = fileFor(static_cast<int>(state.range(0)));
    auto output = std::make_shared<ManualAudioOutput>();
    VisTap tap;
    LocalEngine engine(output, tap);
    const Track track(ItemRef::local(Url::fromLocalPath(path)), "Tone", "Bench", "Bench", 10);
    // Each iteration times one load until the engine reports elapsed above zero. Between checks it
    // drives the manual output 1,024 frames at a time.
    for (auto _ : state) {
        engine.perform(EngineCommand::Load{track, {}, true});
        while (engine.report().elapsed <= 0) {
            output->render(1024);
            if (engine.report().elapsed <= 0) {
                std::this_thread::yield();
            }
        }
        // Pausing and draining Qt events are left out of the timing. They let the next iteration
        // begin with a fresh load.
        state.PauseTiming();
        engine.perform(EngineCommand::Pause{});
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "mp3" : "flac");
}
BENCHMARK(FirstBufferAfterLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodeAndEqualize(benchmark::State& state)
{
    const std::string path = fileFor(static_cast<int>(state.range(0)));
    EqualizerUnit eq;
    eq.setSampleRate(44100);
    for (int band = 0; band < EqualizerUnit::bandCount; ++band) {
        eq.setGain(band, band % 2 == 0 ? 3.0F : -3.0F); // every band active
    }
    eq.setGlobalGain(-2);
    std::vector<float> left(1024), right(1024);
    float* planes[2] = {left.data(), right.data()};
    double audioSeconds = 0;
    for (auto _ : state) {
        AudioFile file(path);
        // read() returns 0 at the end of the file, which ends the loop.
        while (const int frames = file.read(planes, 1024)) {
            eq.process(planes, 2, frames);
            // Counts audio time at 44.1 kHz, the rate toneFile generates.
            audioSeconds += frames / 44100.0;
        }
        benchmark::DoNotOptimize(left.data());
    }
    // As a rate, the audio seconds are divided by the elapsed time, which gives how many times
    // faster than real time one core decodes and equalizes.
    state.counters["xRealTime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == 0 ? "mp3" : "flac");
}
BENCHMARK(DecodeAndEqualize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf
