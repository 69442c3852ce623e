#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSet>

#include <gtest/gtest.h>

#include <libprojectM/PCM.hpp>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <dlfcn.h>

extern "C" {
void* projectm_create();
void projectm_destroy(void*);
void projectm_load_preset_file(void*, const char*, bool);
void projectm_set_window_size(void*, std::size_t, std::size_t);
void projectm_opengl_render_frame(void*);
void projectm_pcm_add_float(void*, const float*, std::uint32_t, std::int32_t);
void projectm_set_preset_duration(void*, double);
void projectm_set_preset_switch_requested_event_callback(void*, void (*)(bool, void*), void*);
}

namespace {

// The sample counts the adapter handed to projectM 3.1's stereo input, one per call.
std::vector<int> stereoCounts;

} // namespace

// Found before projectM's own (the program's symbols come first), so the test sees what the
// adapter hands over; the samples then go on to projectM.
void PCM::addPCMfloat_2ch(const float* samples, int count)
{
    stereoCounts.push_back(count);
    using Real = void (*)(PCM*, const float*, int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "_ZN3PCM15addPCMfloat_2chEPKfi"));
    real(this, samples, count);
}

namespace {

const std::filesystem::path preset = "/usr/share/projectM/presets/presets_milkdrop_200/Aderrasi - Kevlar Tunnel.milk";

// Two seconds of a chord that swells and fades, so the preset has beats to react to.
std::vector<float> music(int frame, int frames)
{
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i) {
        const double t = (frame + i) / 44100.0;
        const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * 2 * t);
        const auto value =
            static_cast<float>(swell * (0.4 * std::sin(2 * M_PI * 110 * t) + 0.3 * std::sin(2 * M_PI * 440 * t) +
                                        0.2 * std::sin(2 * M_PI * 1760 * t)));
        samples.push_back(value);
        samples.push_back(-value);
    }
    return samples;
}

// A distribution preset loaded into the adapter, rendering into a 320 × 240 target on the X display.
// The tests share one instance in one OpenGL context, as the MilkDrop child has: a process that
// ends a projectM 3.1 instance and makes another now and then finds its heap corrupted.
class ProjectMAdapter : public ::testing::Test {
protected:
    struct Display {
        QOffscreenSurface surface;
        QOpenGLContext context;
        std::unique_ptr<QOpenGLFramebufferObject> target;
        void* projectM = nullptr;
    };

    static void TearDownTestSuite()
    {
        if (display && display->projectM != nullptr) {
            projectm_destroy(display->projectM);
        }
        display.reset();
    }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !std::filesystem::exists(preset)) {
            GTEST_SKIP() << "needs an X display and the projectm-data presets";
        }
        if (!display) {
            QSurfaceFormat format;
            format.setVersion(3, 3);
            format.setProfile(QSurfaceFormat::CoreProfile);
            format.setOption(QSurfaceFormat::DeprecatedFunctions);
            display = std::make_unique<Display>();
            display->surface.setFormat(format);
            display->surface.create();
            display->context.setFormat(format);
            ASSERT_TRUE(display->context.create());
            ASSERT_TRUE(display->context.makeCurrent(&display->surface));
            display->target =
                std::make_unique<QOpenGLFramebufferObject>(320, 240, QOpenGLFramebufferObject::CombinedDepthStencil);
            display->projectM = projectm_create();
        }
        ASSERT_TRUE(display->target->bind());
        projectM = display->projectM;
        ASSERT_NE(projectM, nullptr);
        // Loading starts the preset's time again.
        projectm_load_preset_file(projectM, preset.c_str(), false);
        stereoCounts.clear();
    }

    void TearDown() override
    {
        if (projectM != nullptr) {
            projectm_set_preset_switch_requested_event_callback(projectM, nullptr, nullptr);
            projectm_set_preset_duration(projectM, 30);
        }
    }

    // One frame of the music that starts at `frame`: 735 samples a channel, as at 60 frames a second.
    void render(int frame)
    {
        const std::vector<float> audio = music(frame * 735, 735);
        projectm_pcm_add_float(projectM, audio.data(), 735, 2);
        projectm_set_window_size(projectM, 320, 240);
        display->target->bind();
        projectm_opengl_render_frame(projectM);
    }

    static inline std::unique_ptr<Display> display;
    void* projectM = nullptr;
};

TEST_F(ProjectMAdapter, RendersAPresetFromTheDistributionIntoManyColours)
{
    for (int frame = 0; frame < 300; ++frame) {
        render(frame);
    }
    display->context.functions()->glFinish();
    const QImage image = display->target->toImage();

    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 500) << "the frame is nearly flat: " << colours.size() << " colours";
}

// projectM 3.1 counts the floats of a stereo block, left and right together.
TEST_F(ProjectMAdapter, HandsProjectMEverySampleOfAStereoBlock)
{
    render(0);
    EXPECT_EQ(stereoCounts, std::vector<int>{2 * 735});
}

void countRequest(bool, void* requests)
{
    ++*static_cast<int*>(requests);
}

// Once a preset has run its duration the next is asked for once, not on every frame after.
TEST_F(ProjectMAdapter, AsksForTheNextPresetOncePerDuration)
{
    using Clock = std::chrono::steady_clock;
    constexpr double duration = 1;
    int requests = 0;
    projectm_set_preset_duration(projectM, duration);
    projectm_set_preset_switch_requested_event_callback(projectM, countRequest, &requests);
    std::this_thread::sleep_for(std::chrono::duration<double>(duration));
    const Clock::time_point asked = Clock::now();
    render(0);
    ASSERT_EQ(requests, 1);
    for (int frame = 1; frame <= 5; ++frame) {
        render(frame);
    }
    // A busy machine may take longer than a duration over the frames: each one allows one more.
    const std::chrono::duration<double> since = Clock::now() - asked;
    EXPECT_LE(requests - 1, static_cast<int>(since.count() / duration)) << since.count() << " s of frames";
}

} // namespace
