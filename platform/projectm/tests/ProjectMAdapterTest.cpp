#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

extern "C" {
void* projectm_create();
void projectm_destroy(void*);
void projectm_load_preset_file(void*, const char*, bool);
void projectm_set_window_size(void*, std::size_t, std::size_t);
void projectm_opengl_render_frame(void*);
void projectm_pcm_add_float(void*, const float*, std::uint32_t, std::int32_t);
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

TEST(ProjectMAdapter, RendersAPresetFromTheDistributionIntoManyColours)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !std::filesystem::exists(preset)) {
        GTEST_SKIP() << "needs an X display and the projectm-data presets";
    }
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject target(320, 240, QOpenGLFramebufferObject::CombinedDepthStencil);
    ASSERT_TRUE(target.bind());

    void* projectM = projectm_create();
    ASSERT_NE(projectM, nullptr);
    projectm_load_preset_file(projectM, preset.c_str(), false);
    for (int frame = 0; frame < 300; ++frame) {
        const std::vector<float> audio = music(frame * 735, 735);
        projectm_pcm_add_float(projectM, audio.data(), 735, 2);
        projectm_set_window_size(projectM, 320, 240);
        target.bind();
        projectm_opengl_render_frame(projectM);
    }
    context.functions()->glFinish();
    const QImage image = target.toImage();
    projectm_destroy(projectM);

    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 500) << "the frame is nearly flat: " << colours.size() << " colours";
}

} // namespace
