#pragma once

#include <array>
#include <optional>
#include <span>

namespace qf {

// Constants and pure functions of the classic visualizers: the spectrum bars and the oscilloscope.
struct WinampVis {
    static constexpr int fftSamples = 512;
    static constexpr int scopeSamples = 576;
    static constexpr int columns = 75;
    static constexpr int rows = 16;
    static constexpr int bars = 19;
    static constexpr double lagSeconds = 0.15;
    static constexpr double step = 1.0 / 60.0;

    struct Bar {
        // In rows, 0 to 15 in practice.
        int height = 0;
        // The row at which the peak dot is drawn, 2 to 16; none when there is no dot.
        std::optional<int> peak;

        bool operator==(const Bar&) const = default;
    };

    // One row (0 to 15) per column, from every seventh sample; missing or non-finite samples are silence.
    static std::array<int, columns> scope(std::span<const float> samples);
    // The shade index 0 to 4 of an oscilloscope row: darkest in the middle, brightest at the edges.
    static int scopeShade(int row);
};

} // namespace qf
