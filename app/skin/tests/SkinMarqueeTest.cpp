#include "app/skin/SkinMarquee.h"

#include "core/Track.h"

#include <gtest/gtest.h>

#include <limits>

namespace qf {
namespace {

TEST(SkinMarqueeTest, TheTextIsUpperCasedAndCountsCharactersNotScalars)
{
    // Q with an acute accent has no precomposed form: two scalars, one character.
    const Track track(ItemRef::catalog("1"), "q\u0301", "Ünder", "Album", 225);
    const QString text = SkinMarquee::text(track);
    EXPECT_EQ(text, QString::fromUtf8("ÜNDER - Q\u0301 (3:45)"));
    const auto characters = SkinMarquee::characters(text);
    ASSERT_EQ(characters.size(), 16u);
    EXPECT_EQ(characters[8], U"Q\u0301");
}

TEST(SkinMarqueeTest, TheOffsetWrapsInsteadOfOverflowing)
{
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(SkinMarquee::advanced(0), 5);
    EXPECT_EQ(SkinMarquee::advanced(largest - 5), largest);
    EXPECT_EQ(SkinMarquee::advanced(largest - 4), 0);
    EXPECT_EQ(SkinMarquee::advanced(largest), 0);

    // Any offset lays the loop out inside the marquee.
    const auto characters = SkinMarquee::characters(QString(40, QLatin1Char('A')));
    for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{3}, largest}) {
        const auto glyphs = SkinMarquee::layout(characters, offset, 154);
        ASSERT_FALSE(glyphs.empty());
        for (const auto& glyph : glyphs) {
            EXPECT_GE(glyph.x, -4);
            EXPECT_LT(glyph.x, 154);
        }
    }
}

TEST(SkinMarqueeTest, AnExactlyFittingTextStandsStill)
{
    const auto characters = SkinMarquee::characters(QString(30, QLatin1Char('A')));
    const auto standing = SkinMarquee::layout(characters, 0, 150);
    ASSERT_EQ(standing.size(), 30u);
    EXPECT_EQ(standing.front().x, 0);
    EXPECT_EQ(standing.back().x, 145);
    EXPECT_EQ(SkinMarquee::layout(characters, 7, 150), standing);
    EXPECT_NE(SkinMarquee::layout(characters, 7, 149), SkinMarquee::layout(characters, 0, 149))
        << "one pixel short scrolls";
}

TEST(SkinMarqueeTest, AScrollingTextLoopsWithStarsBetween)
{
    const auto characters = SkinMarquee::characters(QString(31, QLatin1Char('A')));
    // 31 characters and "  ***  " loop every 190 pixels; at 155 the gap leads, the text follows.
    const auto glyphs = SkinMarquee::layout(characters, 155, 154);
    ASSERT_EQ(glyphs.size(), 31u);
    EXPECT_EQ(glyphs.front(), (SkinMarquee::Glyph{Sprite::glyph(U' '), 0}));
    EXPECT_EQ(glyphs[2], (SkinMarquee::Glyph{Sprite::glyph(U'*'), 10}));
    EXPECT_EQ(glyphs[7], (SkinMarquee::Glyph{Sprite::glyph(U'A'), 35}));
    EXPECT_EQ(SkinMarquee::layout(characters, 155 + 190, 154), glyphs);

    // A glyph that sticks out by up to four pixels on the left is still drawn.
    const auto shifted = SkinMarquee::layout(characters, 4, 154);
    EXPECT_EQ(shifted.front().x, -4);
}

} // namespace
} // namespace qf
