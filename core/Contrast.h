#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qf {

// Colour contrast by the web accessibility formula, and a readable accent derived from artwork colours.
// Colours are 0xRRGGBB; the top byte is ignored on input and zero on output.
struct Contrast {
    // Relative luminance in 0...1.
    static double luminance(std::uint32_t colour);
    // Contrast ratio in 1...21, symmetric.
    static double ratio(std::uint32_t a, std::uint32_t b);
    // (max - min) / max of the channels; 0 for black.
    static double saturation(std::uint32_t colour);
    // The most saturated candidate (earliest on ties), lightened towards white in up to 20 steps until
    // it reaches `minimum` against `background`; nothing for greys (saturation <= 0.25) or when it
    // cannot reach the minimum.
    static std::optional<std::uint32_t> accent(const std::vector<std::uint32_t>& candidates, std::uint32_t background,
                                               double minimum);
};

} // namespace qf
