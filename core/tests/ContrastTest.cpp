#include "core/Contrast.h"

#include <gtest/gtest.h>

using namespace qf;

namespace {

constexpr std::uint32_t canvas = 0x0B0B0E;

} // namespace

TEST(Contrast, LuminanceAndRatioExtremes)
{
    EXPECT_DOUBLE_EQ(Contrast::luminance(0xFFFFFF), 1.0);
    EXPECT_DOUBLE_EQ(Contrast::luminance(0x000000), 0.0);
    EXPECT_DOUBLE_EQ(Contrast::luminance(0xFF000000), 0.0); // top byte ignored
    EXPECT_DOUBLE_EQ(Contrast::ratio(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(0x7D97FF, 0x7D97FF), 1.0);
    EXPECT_NEAR(Contrast::ratio(0x7D97FF, canvas), 7.25, 0.01);
    EXPECT_NEAR(Contrast::ratio(0x1C2B6E, canvas), 1.52, 0.01);
    EXPECT_DOUBLE_EQ(Contrast::saturation(0x000000), 0.0);
    EXPECT_DOUBLE_EQ(Contrast::saturation(0xC89696), 0.25);
}

TEST(Contrast, AccentChoosesLightensOrRefuses)
{
    struct Case {
        std::vector<std::uint32_t> candidates;
        std::uint32_t background;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {{}, canvas, std::nullopt},
        {{0x808080}, canvas, std::nullopt},
        {{0xC89696}, canvas, std::nullopt}, // saturation exactly 0.25
        {{0x7D97FF}, canvas, 0x7D97FF},     // already readable
        {{0x1C2B6E}, canvas, 0x777FA8},     // four steps
        {{0xC03020}, canvas, 0xCF5F53},
        {{0x1C2B6E, 0xFFFFFF}, canvas, 0x777FA8}, // white is never the most saturated
        {{0xFF1C2B6E}, canvas, 0x777FA8},         // top byte dropped
        {{0xFF0000, 0x00FF00}, canvas, 0xFF0000}, // equal saturation: the first wins
        {{0x00FF00, 0xFF0000}, canvas, 0x00FF00},
        {{0xA0C0E0}, 0xFFFFFF, std::nullopt}, // lightening moves away from the minimum
        {{0x1C2B6E}, 0xFFFFFF, 0x1C2B6E},     // dark and readable on white
        {{0x000080}, 0x808080, std::nullopt}, // no shade reaches the minimum on mid grey
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Contrast::accent(c.candidates, c.background, 4.5), c.expected)
            << (c.candidates.empty() ? 0 : c.candidates.front());
    }
}
