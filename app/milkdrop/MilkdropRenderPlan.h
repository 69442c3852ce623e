#pragma once

#include "app/milkdrop/FramePacing.h"

#include <optional>
#include <string_view>

namespace qf {

// How large the MilkDrop window renders projectM and how often. With hardware OpenGL: at the
// window's size, once per display refresh. With a software rasteriser, where a full-size frame
// costs tens of milliseconds on the processor: into a smaller picture the window scales up, and
// no more often than keeps the frames' processor time within a fixed share of one core.
struct MilkdropRenderPlan {
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };

    // The most pixels a software-rendered picture has (320 by 200, or as many at another shape).
    static constexpr int softwarePixels = 64000;
    // The share of one core a software-rendered window's frames may take.
    static constexpr double softwareCoreShare = 0.2;

    Size renderSize;
    FramePacing::Clock::duration interval{};
    bool operator==(const MilkdropRenderPlan&) const = default;

    // Whether the GL_RENDERER string names one of Mesa's software rasterisers.
    static bool isSoftwareRenderer(std::string_view renderer);
    // The plan for a window of `window` device pixels on a display refreshing every
    // `displayPeriod`, where a frame (all its threads, from one shown frame to the next) has lately
    // cost `frameCost` of processor time (nothing: not measured yet).
    static MilkdropRenderPlan choose(std::string_view renderer, Size window, FramePacing::Clock::duration displayPeriod,
                                     std::optional<FramePacing::Clock::duration> frameCost);
};

} // namespace qf
