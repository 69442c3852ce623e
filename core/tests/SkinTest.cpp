#include "core/Skin.h"
#include "core/Sprite.h"
#include "core/tests/FakeSkinImageDecoder.h"
#include "core/tests/TestZip.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::Bytes;
using test::bytesOf;
using test::FakeSkinImageDecoder;
using test::TestZip;
using Sheet = Skin::Sheet;
using Range = Skin::Mask::Range;

const FakeSkinImageDecoder decoder;

Bytes image(std::uint8_t tag, int width = 275, int height = 116)
{
    return FakeSkinImageDecoder::image(tag, width, height);
}

std::optional<Skin::Failure> failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Skin::Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

std::optional<Skin::Failure> filesFailure(const Skin::Files& files)
{
    return failureOf([&] { Skin("x", files, decoder); });
}

const std::string triangleRegion = "[Normal]\nNumPoints=3\nPointList=0,0 100,0 0,100\n";

TEST(SkinTest, ReadsAClassicArchive)
{
    const auto archive = TestZip()
                             .stored("Cool/", {})
                             .stored("Cool/main.bmp/", {})
                             .deflated("Cool/Main.BMP", image('m'))
                             .stored("Cool/NUMBERS.png", image('n', 99, 13))
                             .deflated("Cool/eqmain.bmp", image('e'))
                             .stored("Cool/main.bmp.bak", image('b'))
                             .deflated("Cool/viscolor.txt", bytesOf("\xEF\xBB\xBF"
                                                                    "1,2,3 // background\r\n4,5,6\r\n"))
                             .stored("Cool/region.txt", bytesOf(triangleRegion))
                             .bytes();

    const Skin skin("Cool", archive, decoder);

    EXPECT_EQ(skin.name(), "Cool");
    EXPECT_EQ(skin.sheets().size(), 2u);
    EXPECT_TRUE(skin.has(Sheet::main));
    EXPECT_TRUE(skin.has(Sheet::numbers));
    EXPECT_EQ(skin.sheets().at(Sheet::main).pixel(3, 4), FakeSkinImageDecoder::pixel('m', 3, 4));
    EXPECT_EQ(skin.visColors()[0], (Skin::Color{1, 2, 3}));
    EXPECT_EQ(skin.visColors()[1], (Skin::Color{4, 5, 6}));
    EXPECT_EQ(skin.visColors()[2], Skin::defaultVisColors[2]);
    ASSERT_TRUE(skin.mask());
    EXPECT_EQ(skin.mask()->rows[0], (std::vector<Range>{{0, 99}}));
    EXPECT_TRUE(skin.mask()->rows[100].empty());
}

TEST(SkinTest, ArchiveFailuresAreMapped)
{
    EXPECT_EQ(failureOf([] { Skin("x", bytesOf("not a zip at all, not even close"), decoder); }),
              Skin::Failure(Skin::Failure::Kind::notAnArchive));

    auto truncated = TestZip().bytes();
    truncated[10] = 1; // one record announced, none there
    truncated[16] = 20;
    EXPECT_EQ(failureOf([&] { Skin("x", truncated, decoder); }),
              Skin::Failure(Skin::Failure::Kind::archive, "truncated"));
    EXPECT_STREQ(Skin::Failure(Skin::Failure::Kind::archive, "truncated").what(), "archive(truncated)");
}

TEST(SkinTest, SkipsEntriesThatCannotBeReadAndKeepsTheLastOfAName)
{
    const auto archive = TestZip()
                             .stored("a/main.bmp", image('1'))
                             .stored("b/MAIN.bmp", image('2'))
                             .add({"c/main.bmp", image('3'), 0, 1, 9, 9}) // encrypted
                             .add({"viscolor.txt", bytesOf("1,2,3"), 12, 0, 5, 5})
                             .bytes();
    const Skin skin("x", archive, decoder);
    EXPECT_EQ(skin.sheets().at(Sheet::main).pixel(0, 0), FakeSkinImageDecoder::pixel('2', 0, 0));
    EXPECT_EQ(skin.visColors(), Skin::defaultVisColors);
}

TEST(SkinTest, ChoosesAndDecodesSheets)
{
    const Skin both("x", {{"main.bmp", image('b')}, {"main.png", image('p')}}, decoder);
    EXPECT_EQ(both.sheets().at(Sheet::main).pixel(0, 0), FakeSkinImageDecoder::pixel('b', 0, 0));

    const Skin png("x", {{"main.png", image('p')}, {"nums_ex.png", image('x', 108, 13)}}, decoder);
    EXPECT_TRUE(png.has(Sheet::numsEx));

    // A BMP that does not decode is not replaced by a PNG of the same stem.
    const Skin::Files corruptBmp{{"main.bmp", bytesOf("garbage")}, {"main.png", image('p')}};
    EXPECT_EQ(filesFailure(corruptBmp), Skin::Failure(Skin::Failure::Kind::empty));
    auto modern = corruptBmp;
    modern["skin.xml"] = bytesOf("<skin/>");
    EXPECT_EQ(filesFailure(modern), Skin::Failure(Skin::Failure::Kind::modernSkin));
    EXPECT_EQ(filesFailure({}), Skin::Failure(Skin::Failure::Kind::empty));

    // Images the reader will not hold: too large on a side, or fewer pixels than promised.
    EXPECT_EQ(filesFailure({{"main.bmp", image('B', SkinImageDecoder::maxSide + 1, 1)}}),
              Skin::Failure(Skin::Failure::Kind::empty));
    EXPECT_EQ(filesFailure({{"main.bmp", image('L')}}), Skin::Failure(Skin::Failure::Kind::empty));
    EXPECT_EQ(filesFailure({{"main.bmp", image('m', 0, 116)}}), Skin::Failure(Skin::Failure::Kind::empty));
}

TEST(SkinTest, MainOnlySkinUsesDefaultsAndFallbackSheets)
{
    const Skin mainOnly("x", {{"main.bmp", image('m')}}, decoder);
    EXPECT_EQ(mainOnly.visColors(), Skin::defaultVisColors);
    EXPECT_FALSE(mainOnly.mask());
    EXPECT_FALSE(mainOnly.image(Sprite::numsExBlank));
    EXPECT_FALSE(mainOnly.image(Sprite::play));

    const Skin withNumbers(
        "x", {{"main.bmp", image('m')}, {"numbers.bmp", image('n', 99, 13)}, {"volume.bmp", image('v', 68, 433)}},
        decoder);
    const auto digit = withNumbers.image(Sprite::digit(7, true));
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->width, 9);
    EXPECT_EQ(digit->pixel(0, 0), FakeSkinImageDecoder::pixel('n', 63, 0));
    const auto balance = withNumbers.image(Sprite::balance(2));
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->pixel(0, 0), FakeSkinImageDecoder::pixel('v', 9, 30));
}

TEST(SkinTest, ImagesAreClippedToTheirSheet)
{
    const Skin skin("x", {{"main.bmp", image('m', 200, 100)}, {"posbar.bmp", image('p', 300, 10)}}, decoder);
    const auto background = skin.image(Sprite::mainBackground);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->width, 200);
    EXPECT_EQ(background->height, 100);
    const auto pressed = skin.image(Sprite::positionThumbPressed);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->width, 22);
    EXPECT_EQ(pressed->pixel(0, 9), FakeSkinImageDecoder::pixel('p', 278, 9));
    EXPECT_FALSE(skin.image(Sprite{Sheet::main, 200, 0, 5, 5}));
    EXPECT_FALSE(skin.image(Sprite{Sheet::main, -10, 0, 5, 5}));
}

TEST(SkinTest, WantsOnlyMainWindowFiles)
{
    struct Case {
        std::string_view fileName;
        bool wanted;
    };
    for (const auto& c : std::vector<Case>{{"main.bmp", true},
                                           {"nums_ex.png", true},
                                           {"viscolor.txt", true},
                                           {"region.txt", true},
                                           {"skin.xml", true},
                                           {"..main..bmp.", true},
                                           {"main.bmp.bak", false},
                                           {"eqmain.bmp", false},
                                           {"main.gif", false},
                                           {"numsex.bmp", false},
                                           {"pledit.txt", false},
                                           {"", false}}) {
        EXPECT_EQ(Skin::wanted(c.fileName), c.wanted) << c.fileName;
    }
}

TEST(SkinTest, ParsesVisualizerColours)
{
    struct Case {
        std::string text;
        std::vector<Skin::Color> leading; // the first colours; the rest stay defaults
    };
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
        std::copy(c.leading.begin(), c.leading.end(), expected.begin());
        EXPECT_EQ(Skin::parseVisColors(c.text), expected) << c.text;
    }

    std::string thirty;
    for (int i = 0; i < 30; ++i) {
        thirty += std::to_string(i) + "," + std::to_string(i) + "," + std::to_string(i) + "\n";
    }
    const auto colors = Skin::parseVisColors(thirty);
    EXPECT_EQ(colors[23], (Skin::Color{23, 23, 23}));
}

TEST(SkinTest, ParsesRegionSectionsKeysAndSeparators)
{
    const std::string text = "; comment\n"
                             "[Equalizer]\nNumPoints=3\nPointList=0,0,275,0,0,116\n"
                             "  [ NORMAL ]] \n"
                             "numpoints = 3\n"
                             "ignored line\n"
                             "POINTLIST\t=\t0 0,\t100,,0   0 100 junk\n";
    const auto mask = Skin::parseRegion(text, "normal", 275, 116);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width, 275);
    EXPECT_EQ(mask->rows.size(), 116u);
    EXPECT_EQ(mask->rows[0], (std::vector<Range>{{0, 99}}));
    EXPECT_EQ(mask->rows[50], (std::vector<Range>{{0, 49}}));
    EXPECT_TRUE(mask->rows[100].empty());
    EXPECT_TRUE(mask->contains(0, 0));
    EXPECT_TRUE(mask->contains(98, 0));
    EXPECT_FALSE(mask->contains(99, 0));
    EXPECT_FALSE(mask->contains(0, -1));
    EXPECT_FALSE(mask->contains(0, 116));

    EXPECT_FALSE(Skin::parseRegion("[Other]\nNumPoints=3\nPointList=0,0 9,0 0,9\n", "normal", 275, 116));
}

TEST(SkinTest, RegionPolygonsFollowTheirPointCounts)
{
    const auto parse = [](const std::string& counts, const std::string& points) {
        return Skin::parseRegion("[normal]\nnumpoints=" + counts + "\npointlist=" + points, "normal", 275, 116);
    };
    EXPECT_FALSE(parse("4", "0,0 275,0 275,116 0,116"));
    EXPECT_FALSE(Skin::parseRegion("[normal]\npointlist=0,0 9,0 0,9", "normal", 275, 116));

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
    EXPECT_EQ(overlapping->rows[5], (std::vector<Range>{{0, 30}}));
    EXPECT_TRUE(overlapping->rows[10].empty());
    const auto touching = parse("4 4", "10,0 20,0 20,10 10,10  0,0 10,0 10,10 0,10");
    ASSERT_TRUE(touching);
    EXPECT_EQ(touching->rows[5], (std::vector<Range>{{0, 20}}));

    // Coordinates far outside the window are clamped to it; numbers beyond 32 bits are dropped.
    const auto huge = parse("4", "-2147483648,0 2147483647,0 99999999999 2147483647,116 -2147483648,116");
    EXPECT_FALSE(huge);
}

TEST(SkinTest, MaskFillUsesEvenOddWithinAPolygon)
{
    // A bow-tie: the even-odd rule leaves the wedges between its crossing edges open.
    const Skin::Mask mask(10, 10, {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}});
    EXPECT_EQ(mask.rows[0], (std::vector<Range>{{9, 10}}));
    EXPECT_EQ(mask.rows[2], (std::vector<Range>{{0, 2}, {7, 10}}));
    EXPECT_EQ(mask.rows[5], (std::vector<Range>{{0, 4}, {5, 10}}));
}

} // namespace
} // namespace qf
