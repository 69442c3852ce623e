/*
 * Derives a cover's colours deterministically from its key. The key is hashed with FNV-1a, and the
 * hash seeds a SeededRandom that draws a hue and a dark-or-light choice. The background and accent
 * are built in HSV, and the text colours are mixed from a fixed ink toward them. Each palette
 * depends on the order of the draws from the random source, so reordering or adding a draw changes
 * every palette.
 */
#include "tools/fixture-api/account/ArtworkPalette.h"

#include "tools/fixture-api/account/SeededRandom.h"

#include <cmath>
#include <functional>

namespace qf::fixture {

namespace {

// Converts HSV to 0xRRGGBB, with hue in degrees and saturation and value in 0...1. Example: hue 0,
// saturation 1 and value 1 give chroma 1, sector 0 and second 0, so red is 1 and the result is
// 0xff0000.
std::uint32_t fromHsv(double hue, double saturation, double value)
{
    const auto chroma = value * saturation;
    const auto sector = std::fmod(hue / 60.0, 6.0);
    const auto second = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
    double red = 0, green = 0, blue = 0;
    switch (static_cast<int>(sector)) {
    case 0:
        red = chroma, green = second;
        break;
    case 1:
        red = second, green = chroma;
        break;
    case 2:
        green = chroma, blue = second;
        break;
    case 3:
        green = second, blue = chroma;
        break;
    case 4:
        red = second, blue = chroma;
        break;
    default:
        red = chroma, blue = second;
        break;
    }
    const auto offset = value - chroma;
    const auto channel = [offset](double part) { return static_cast<std::uint32_t>((part + offset) * 255.0 + 0.5); };
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// Interpolates each channel linearly, with rounding: amount 0 returns from and 1 returns to.
// Example: channel 0x00 toward 0xff at 0.35 gives 0 + 255 × 0.35 + 0.5 = 89.75, which truncates to
// 89.
std::uint32_t blend(std::uint32_t from, std::uint32_t to, double amount)
{
    std::uint32_t result = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const auto a = static_cast<double>(from >> shift & 0xff);
        const auto b = static_cast<double>(to >> shift & 0xff);
        result |= static_cast<std::uint32_t>(a + (b - a) * amount + 0.5) << shift;
    }
    return result;
}

} // namespace

ArtworkPalette ArtworkPalette::forKey(std::string_view key)
{
    // std::hash differs between libraries; FNV-1a keeps the colours stable everywhere.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const auto character : key) {
        hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001b3ULL;
    }
    SeededRandom random(hash);
    const auto hue = static_cast<double>(random.below(360));
    const bool dark = random.chance(0.7);
    ArtworkPalette palette;
    // Dark covers get a low value that varies per key, while light covers use a fixed 0.85.
    palette.background =
        fromHsv(hue, 0.35 + static_cast<double>(random.below(40)) / 100, dark ? 0.22 + random.below(25) / 100.0 : 0.85);
    // The accent hue lies 150 or more degrees round from the background hue. It is bright on dark
    // backgrounds and dim on light ones, for contrast.
    palette.accent =
        fromHsv(std::fmod(hue + 150 + static_cast<double>(random.below(60)), 360.0), 0.55, dark ? 0.8 : 0.4);
    // The ink is near-white on dark covers and near-black on light ones. The other text colours
    // blend it toward the accent or the background.
    const std::uint32_t ink = dark ? 0xf4f1ea : 0x16161a;
    palette.text1 = ink;
    palette.text2 = blend(ink, palette.accent, 0.35);
    palette.text3 = blend(ink, palette.background, 0.2);
    palette.text4 = blend(palette.text2, palette.background, 0.2);
    return palette;
}

} // namespace qf::fixture
