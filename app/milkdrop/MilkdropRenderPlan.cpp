/*
 * Chooses the size projectM renders at and how often a frame is drawn. Hardware renderers get the
 * window's size and the display period unchanged. Software rasterisers, recognised by a substring
 * of the lowercased GL_RENDERER string, get a picture of at most softwarePixels. They also get an
 * interval long enough to keep the measured frame cost within softwareCoreShare of one core.
 */
#include "app/milkdrop/MilkdropRenderPlan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace qf {

bool MilkdropRenderPlan::isSoftwareRenderer(std::string_view renderer)
{
    // Lowercased first, so "LLVMpipe" also matches.
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    // Mesa's classic swrast calls itself "Software Rasterizer".
    constexpr std::array<std::string_view, 4> names = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    return std::any_of(names.begin(), names.end(),
                       [&lower](std::string_view name) { return lower.find(name) != std::string::npos; });
}

MilkdropRenderPlan MilkdropRenderPlan::choose(std::string_view renderer, Size window,
                                              FramePacing::Clock::duration displayPeriod,
                                              std::optional<FramePacing::Clock::duration> frameCost)
{
    // An empty or negative window skips the scaling arithmetic.
    if (!isSoftwareRenderer(renderer) || window.width <= 0 || window.height <= 0) {
        return {window, displayPeriod};
    }
    Size size = window;
    const double pixels = double(window.width) * double(window.height);
    if (pixels > softwarePixels) {
        // One factor on both axes keeps the shape: 1920x1080 is 2073600 pixels, the scale is
        // sqrt(64000/2073600) ≈ 0.1757, and the picture becomes 337x190.
        const double scale = std::sqrt(softwarePixels / pixels);
        size = {std::max(1, int(std::lround(window.width * scale))),
                std::max(1, int(std::lround(window.height * scale)))};
    }
    FramePacing::Clock::duration interval = displayPeriod;
    if (frameCost && *frameCost > FramePacing::Clock::duration::zero()) {
        using Ticks = std::chrono::duration<double, FramePacing::Clock::period>;
        // The interval is the cost divided by 0.2: 10 ms of processor time per frame gives 50 ms,
        // so at most 20 frames a second, and never less than the display period.
        const auto sharePaced = std::chrono::round<FramePacing::Clock::duration>(Ticks(*frameCost) / softwareCoreShare);
        interval = std::max(interval, sharePaced);
    }
    return {size, interval};
}

} // namespace qf
