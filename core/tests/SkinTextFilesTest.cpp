/*
 * Tests the two text parsers of Skin directly. parseVisColors turns viscolor.txt text into a full
 * colour table laid over the defaults. parseRegion reads a named section's point counts and point
 * list into a per-row mask of the window. The cases feed malformed, oversized and oddly separated
 * input and pin the exact result that is tolerated.
 */
#include "core/Skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qf {
namespace {

using Range = Skin::Mask::Range;

TEST(SkinTextFilesTest, ParsesVisualizerColours)
{
    struct Case {
        std::string text;
        std::vector<Skin::Color> leading; // the first colours; the rest stay defaults
    };
    // A line with a negative value is skipped whole, while values above 255 clamp to 255. A
    // space-only field or a two-number line skips its line, but doubled commas and a BOM inside a
    // line do not. A non-ASCII digit and a number too large both read as 0. CR LF, blank lines,
    // U+2028 and vertical tab all end a line.
    const std::vector<Case> cases{
        {"\xEF\xBB\xBF"
         "24,33,41, // background\n",
         {{24, 33, 41}}},
        {"300,-5,7\n1,2,3\n", {{1, 2, 3}}},
        {"300,5,7", {{255, 5, 7}}},
        {"1,\xEF\xBB\xBF"
         "2,3",
         {{1, 2, 3}}},
        {" 9 , 8\t,7,6\n", {{9, 8, 7}}},
        {"1,,2,,3\n", {{1, 2, 3}}},
        {"1, ,2,3\n4,5\n", {Skin::defaultVisColors[0]}},
        {"\xd9\xa3,5,6x\n", {{0, 5, 6}}}, // an Arabic-Indic digit is numeric but not ASCII
        {"99999999999999999999,1,2\n", {{0, 1, 2}}},
        {"1,2,3\r\n\r\n4,5,6\xe2\x80\xa8"
         "7,8,9\x0b"
         "10,11,12",
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
    };
    for (const auto& c : cases) {
        auto expected = Skin::defaultVisColors;
        // Each expected table starts from the defaults and overwrites only the entries the case
        // lists.
        std::copy(c.leading.begin(), c.leading.end(), expected.begin());
        EXPECT_EQ(Skin::parseVisColors(c.text), expected) << c.text;
    }

    std::string thirty;
    for (int i = 0; i < 30; ++i) {
        thirty += std::to_string(i) + "," + std::to_string(i) + "," + std::to_string(i) + "\n";
    }
    const auto colors = Skin::parseVisColors(thirty);
    // Entry 23 comes from the 24th line, so lines fill entries in order.
    EXPECT_EQ(colors[23], (Skin::Color{23, 23, 23}));
}

TEST(SkinTextFilesTest, ParsesRegionSectionsKeysAndSeparators)
{
    // Comment lines, other sections and unknown lines are skipped. Section names and keys match
    // regardless of case, with spaces trimmed and a doubled closing bracket tolerated. Tabs,
    // spaces and repeated commas all separate numbers, and a trailing word is dropped.
    const std::string text = "; comment\n"
                             "[Equalizer]\nNumPoints=3\nPointList=0,0,275,0,0,116\n"
                             "  [ NORMAL ]] \n"
                             "numpoints = 3\n"
                             "ignored line\n"
                             "POINTLIST\t=\t0 0,\t100,,0   0 100 junk\n";
    // The mask spans the window it is given, with one list of ranges per pixel row.
    const auto mask = Skin::parseRegion(text, "normal", 275, 116);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width, 275);
    EXPECT_EQ(mask->rows.size(), 116u);
    EXPECT_EQ(mask->rows[0], (std::vector<Range>{{0, 99}}));
    EXPECT_EQ(mask->rows[50], (std::vector<Range>{{0, 49}}));
    EXPECT_TRUE(mask->rows[100].empty());
    // contains is false left of, right of, above and below the filled area.
    EXPECT_TRUE(mask->contains(0, 0));
    EXPECT_TRUE(mask->contains(98, 0));
    EXPECT_FALSE(mask->contains(99, 0));
    EXPECT_FALSE(mask->contains(0, -1));
    EXPECT_FALSE(mask->contains(0, 116));

    // A file without the requested section gives no mask at all.
    EXPECT_FALSE(Skin::parseRegion("[Other]\nNumPoints=3\nPointList=0,0 9,0 0,9\n", "normal", 275, 116));
}

TEST(SkinTextFilesTest, RegionPolygonsFollowTheirPointCounts)
{
    const auto parse = [](const std::string& counts, const std::string& points) {
        return Skin::parseRegion("[normal]\nnumpoints=" + counts + "\npointlist=" + points, "normal", 275, 116);
    };
    // A polygon covering the whole 275 by 116 window gives no mask, and so does a section with no
    // NumPoints key.
    EXPECT_FALSE(parse("4", "0,0 275,0 275,116 0,116"));
    EXPECT_FALSE(Skin::parseRegion("[normal]\npointlist=0,0 9,0 0,9", "normal", 275, 116));

    // A polygon short of its points draws nothing, yet a mask is still returned, with every row
    // empty.
    const auto missingPair = parse("4", "0,0 275,0 275,116");
    ASSERT_TRUE(missingPair);
    EXPECT_TRUE(std::ranges::all_of(missingPair->rows, [](const auto& row) { return row.empty(); }));

    // A count of 2 consumes two pairs without drawing; the next polygon starts after them.
    const auto afterSkipped = parse("2, 3", "100,100 200,100 10,0 20,0 10,10");
    ASSERT_TRUE(afterSkipped);
    EXPECT_EQ(afterSkipped->rows[0], (std::vector<Range>{{10, 19}}));
    EXPECT_TRUE(afterSkipped->rows[100].empty());

    // Negative counts count as zero; the odd last coordinate is dropped.
    EXPECT_EQ(parse("-5 3", "10,0 20,0 10,10 7"), afterSkipped);

    // Overlapping polygons combine into their union, not a hole.
    const auto overlapping = parse("4 4", "0,0 20,0 20,10 0,10  10,0 30,0 30,10 10,10");
    ASSERT_TRUE(overlapping);
    // At row 5 the overlapping rectangles merge into one range from 0 to 30, and rectangles that
    // touch at x 10 also merge.
    EXPECT_EQ(overlapping->rows[5], (std::vector<Range>{{0, 30}}));
    EXPECT_TRUE(overlapping->rows[10].empty());
    const auto touching = parse("4 4", "10,0 20,0 20,10 10,10  0,0 10,0 10,10 0,10");
    ASSERT_TRUE(touching);
    EXPECT_EQ(touching->rows[5], (std::vector<Range>{{0, 20}}));

    // Coordinates far outside the window are clamped to it; numbers beyond 32 bits are dropped.
    const auto huge = parse("4", "-2147483648,0 2147483647,0 99999999999 2147483647,116 -2147483648,116");
    // Once the oversized number is dropped, the four clamped points cover the whole window, which
    // gives no mask, as in the first case.
    EXPECT_FALSE(huge);
}

} // namespace
} // namespace qf
