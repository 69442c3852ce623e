/*
 * Checks the fixed tables behind skin drawing. It covers sprite families and how their index is
 * clamped, clipping a sprite to a sheet's decoded size, and how far each sheet is read. It also
 * covers which font cell each character maps to, and the lengths of the font rows and one
 * time-digit rect.
 */
#include "core/SkinFont.h"
#include "core/SkinLayout.h"
#include "core/Sprite.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qf {
namespace {

using Sheet = Skin::Sheet;

TEST(SkinTablesTest, SpriteFamiliesClampTheirIndex)
{
    // Indexes clamp to the family's range: -3 gives the same sprite as 0, and 40 lands at y 405 on
    // the volume sheet, the same y that balance level 27 uses.
    EXPECT_EQ(Sprite::volume(-3), Sprite::volume(0));
    EXPECT_EQ(Sprite::volume(40), (Sprite{Sheet::volume, 0, 405, 68, 13}));
    EXPECT_EQ(Sprite::balance(27), (Sprite{Sheet::balance, 9, 405, 38, 13}));
    // Digit 12 clamps to 9, at x 9 × 9 = 81 on the nums_ex sheet. Digit -1 clamps to 0 on the
    // plain numbers sheet. Both are 9 by 13.
    EXPECT_EQ(Sprite::digit(12, true), (Sprite{Sheet::numsEx, 81, 0, 9, 13}));
    EXPECT_EQ(Sprite::digit(-1, false), (Sprite{Sheet::numbers, 0, 0, 9, 13}));
    EXPECT_EQ(Sprite::glyph(U'@'), (Sprite{Sheet::text, 135, 0, 5, 6}));
    EXPECT_EQ(Sprite::glyph(U'#'), (Sprite{Sheet::text, 150, 6, 5, 6}));
    // A glyph taken from a string falls back to '?' when the string is empty. The string 'e'
    // followed by a combining acute accent draws as 'E'.
    EXPECT_EQ(Sprite::glyph(U""), Sprite::glyph(U'?'));
    EXPECT_EQ(Sprite::glyph(U"e\u0301"), Sprite::glyph(U'E'));
}

TEST(SkinTablesTest, ClippingKeepsThePartInsideTheImage)
{
    const Sprite sprite{Sheet::posbar, 278, 0, 29, 10};
    // A sprite that fits is returned unchanged. One that runs past the sheet is trimmed to 300 -
    // 278 = 22 wide and 8 high. Nothing is returned when no part lies inside, as at width 278 or
    // height 0.
    EXPECT_EQ(sprite.clipped(307, 10), sprite);
    EXPECT_EQ(sprite.clipped(300, 8), (Sprite{Sheet::posbar, 278, 0, 22, 8}));
    EXPECT_FALSE(sprite.clipped(278, 10));
    EXPECT_FALSE(sprite.clipped(307, 0));
}

// How much of each sheet is kept: as far as its own sprites and those it stands in for reach.
TEST(SkinTablesTest, ExtentsReachTheFurthestSpriteOfEachSheet)
{
    const std::vector<std::pair<Sheet, SkinImage::Size>> extents{
        {Sheet::main, {275, 116}},   {Sheet::cbuttons, {136, 36}}, {Sheet::titlebar, {302, 29}},
        {Sheet::shufrep, {75, 73}},  {Sheet::posbar, {307, 10}},   {Sheet::volume, {68, 433}},
        {Sheet::balance, {47, 433}}, {Sheet::monoster, {56, 24}},  {Sheet::playpaus, {42, 9}},
        {Sheet::numbers, {99, 13}},  {Sheet::numsEx, {99, 13}},    {Sheet::text, {155, 18}},
    };
    // Ties this table to Skin::allSheets, so a sheet added there without an extent here fails the
    // test.
    ASSERT_EQ(extents.size(), Skin::allSheets.size());
    for (const auto& [sheet, extent] : extents) {
        EXPECT_EQ(Sprite::extent(sheet), extent) << Skin::rawValue(sheet);
    }
}

TEST(SkinTablesTest, FontCellsOfCharacters)
{
    struct Case {
        char32_t character;
        SkinFont::Cell cell;
    };
    // Cells are row and column in the text sheet. The space, tab and ideographic space all share
    // {0, 30}, and full-width 'A' and 'a' share the cell of 'a'. An emoji and a Cyrillic letter
    // both land on {2, 3}, while some accented Latin letters get cells of their own in row 2.
    const std::vector<Case> cases{
        {U'a', {0, 0}},    {U'é', {0, 4}},  {U' ', {0, 30}},   {U'\t', {0, 30}},  {0x3000, {0, 30}}, {0x2026, {1, 10}},
        {U'{', {1, 22}},   {U'ä', {2, 2}},  {U'Å', {2, 0}},    {U'ö', {2, 1}},    {0xFF21, {0, 0}},  {0xFF41, {0, 0}},
        {0x1F600, {2, 3}}, {U'Ж', {2, 3}},  {U'ß', {0, 18}},   {U'ÿ', {0, 24}},   {U'Ø', {0, 14}},   {U';', {1, 27}},
        {U'|', {1, 21}},   {U'~', {1, 15}}, {0x2014, {1, 15}}, {0x2019, {1, 16}}, {U'`', {1, 16}},   {0x201C, {0, 26}},
        {U'*', {2, 4}},    {U'#', {1, 30}}, {U'\\', {1, 20}},  {U'>', {1, 23}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkinFont::cell(c.character), c.cell) << static_cast<std::uint32_t>(c.character);
    }
}

TEST(SkinTablesTest, RowsMatchTheTextSheet)
{
    // Row lengths must equal the glyph counts laid out in the text sheet. Time digit 3 sits at x
    // 90, y 26 and is 9 by 13.
    EXPECT_EQ(SkinFont::rows[0].size(), 28u);
    EXPECT_EQ(SkinFont::rows[1].size(), 31u);
    EXPECT_EQ(SkinFont::rows[2].size(), 5u);
    EXPECT_EQ(SkinLayout::timeDigits[3], (SkinLayout::Rect{90, 26, 9, 13}));
}

} // namespace
} // namespace qf
