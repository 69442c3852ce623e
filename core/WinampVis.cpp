/*
 * Maps audio samples to oscilloscope rows and rows to shade indices, using fixed arithmetic and no
 * state.
 */
#include "core/WinampVis.h"

#include <algorithm>
#include <cmath>

namespace qf {

std::array<int, WinampVis::columns> WinampVis::scope(std::span<const float> samples)
{
    std::array<int, columns> result{};
    for (std::size_t column = 0; column < result.size(); ++column) {
        const std::size_t index = 7 * column;
        const float sample = index < samples.size() && std::isfinite(samples[index]) ? samples[index] : 0.0f;
        // Sample 0 gives level 128, and 128 / 8 = 16, minus 9, is row 7; samples at or past 1.0
        // reach row 15, and those near -1.0 reach row 0.
        const float level = std::round(sample * 128.0f + 128.0f);
        if (level < 0) {
            continue;
        }
        // Limited in floating point first, so that loud samples convert safely.
        const int row = static_cast<int>(std::round(std::min(level, 255.0f) / 8.0f)) - 9;
        result[column] = std::clamp(row, 0, 15);
    }
    return result;
}

int WinampVis::scopeShade(int row)
{
    static constexpr std::array<int, 14> shades{3, 3, 2, 2, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3};
    if (row < 0) {
        return 3;
    }
    // Rows 14 and 15 fall past the table and get 4.
    return row < static_cast<int>(shades.size()) ? shades[static_cast<std::size_t>(row)] : 4;
}

} // namespace qf
