/*
 * Computes luminance, contrast ratio and saturation from 0xRRGGBB colours. Accent picks the most
 * saturated candidate and rejects greys. It then lightens the candidate towards white until it
 * contrasts enough with the background, giving up after 20 steps.
 */
#include "core/Contrast.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

int channel(std::uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

double linear(int value)
{
    double s = value / 255.0;
    // Turns an 8-bit gamma-encoded channel into linear light: a straight segment near black, a
    // power curve above it.
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// One step towards white: 12% of each channel's distance to 255, rounded half away from zero.
std::uint32_t lighten(std::uint32_t colour)
{
    std::uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        int c = channel(colour, shift);
        // For c = 100: 155 × 0.12 + 100 = 118.6, which rounds to 119.
        auto lightened = static_cast<std::uint32_t>(std::round((255 - c) * 0.12 + c));
        result |= lightened << shift;
    }
    return result;
}

} // namespace

double Contrast::luminance(std::uint32_t colour)
{
    return 0.2126 * linear(channel(colour, 16)) + 0.7152 * linear(channel(colour, 8)) +
           0.0722 * linear(channel(colour, 0));
}

double Contrast::ratio(std::uint32_t a, std::uint32_t b)
{
    double la = luminance(a);
    double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double Contrast::saturation(std::uint32_t colour)
{
    int r = channel(colour, 16);
    int g = channel(colour, 8);
    int b = channel(colour, 0);
    int high = std::max({r, g, b});
    int low = std::min({r, g, b});
    // For 0x804020, the result is (128 − 32) / 128 = 0.75.
    return high == 0 ? 0 : static_cast<double>(high - low) / high;
}

std::optional<std::uint32_t> Contrast::accent(const std::vector<std::uint32_t>& candidates, std::uint32_t background,
                                              double minimum)
{
    if (candidates.empty()) {
        return std::nullopt;
    }
    // Masking drops the top byte so it never reaches the result.
    std::uint32_t chosen = candidates.front() & 0xFFFFFF;
    for (std::uint32_t candidate : candidates) {
        // The strict comparison keeps the earliest candidate among equally saturated ones.
        if (saturation(candidate) > saturation(chosen)) {
            chosen = candidate & 0xFFFFFF;
        }
    }
    if (saturation(chosen) <= 0.25) {
        return std::nullopt;
    }
    // All 20 iterations always run, but once the minimum is reached the colour is no longer
    // changed.
    for (int step = 0; step < 20; ++step) {
        if (ratio(chosen, background) < minimum) {
            chosen = lighten(chosen);
        }
    }
    // A colour can still fall short, for example against a light background, where lightening only
    // lowers contrast.
    if (ratio(chosen, background) >= minimum) {
        return chosen;
    }
    return std::nullopt;
}

} // namespace qf
