/*
 * Tests the Skin reader end to end. Input comes from archives built with the test zip builder or
 * from name-to-bytes file maps, and images are decoded by a fake whose pixels depend only on a tag
 * byte and position. The helpers turn a thrown Skin::Failure into an optional, so each case can
 * compare the exact failure kind and detail. The cases cover which entries are read, which one
 * wins on a name clash, and how sheets are chosen, rejected, clipped and trimmed. They also cover
 * fallbacks for missing sheets and for missing or oversized text files, the wanted-file filter and
 * the even-odd mask fill.
 */
#include "core/Skin.h"
#include "core/Sprite.h"
#include "core/tests/FakeSkinImageDecoder.h"
#include "core/tests/TestZip.h"
#include "tests/support/PeakMemory.h"

#include <functional>
#include <string>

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

// Defaults to 275 by 116, the extent of the main sheet.
Bytes image(std::uint8_t tag, int width = 275, int height = 116)
{
    return FakeSkinImageDecoder::image(tag, width, height);
}

// Returns the Skin::Failure the action throws, or nothing if it returns normally; any other
// exception escapes into the test.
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
    // The constructed skin is discarded; only whether and how construction fails matters.
    return failureOf([&] { Skin("x", files, decoder); });
}

// A right triangle with 100-pixel legs: row 0 gives the range {0, 99} and row 100 is empty.
const std::string triangleRegion = "[Normal]\nNumPoints=3\nPointList=0,0 100,0 0,100\n";

TEST(SkinTest, ReadsAClassicArchive)
{
    // Covers directory entries, a directory named like a sheet, an equalizer sheet and a backup
    // file, plus mixed-case and PNG names. It also uses a viscolor.txt with a BOM, a trailing
    // comment and CR LF line ends.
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
    // Only main and numbers count as sheets; eqmain.bmp, main.bmp.bak and the directories add
    // none.
    EXPECT_EQ(skin.sheets().size(), 2u);
    EXPECT_TRUE(skin.has(Sheet::main));
    EXPECT_TRUE(skin.has(Sheet::numbers));
    EXPECT_EQ(skin.sheets().at(Sheet::main).pixel(3, 4), FakeSkinImageDecoder::pixel('m', 3, 4));
    EXPECT_EQ(skin.visColors()[0], (Skin::Color{1, 2, 3}));
    EXPECT_EQ(skin.visColors()[1], (Skin::Color{4, 5, 6}));
    // The file gives two colours, so entry 2 and later keep their defaults.
    EXPECT_EQ(skin.visColors()[2], Skin::defaultVisColors[2]);
    ASSERT_TRUE(skin.mask());
    EXPECT_EQ(skin.mask()->rows[0], (std::vector<Range>{{0, 99}}));
    EXPECT_TRUE(skin.mask()->rows[100].empty());
}

TEST(SkinTest, ArchiveFailuresAreMapped)
{
    EXPECT_EQ(failureOf([] { Skin("x", bytesOf("not a zip at all, not even close"), decoder); }),
              Skin::Failure(Skin::Failure::Kind::notAnArchive));

    // The empty archive is only the 22-byte ZIP end record. Byte 10 sets its total entry count to
    // 1 and byte 16 points the central directory at offset 20, where no full record fits.
    auto truncated = TestZip().bytes();
    truncated[10] = 1; // one record announced, none there
    truncated[16] = 20;
    EXPECT_EQ(failureOf([&] { Skin("x", truncated, decoder); }),
              Skin::Failure(Skin::Failure::Kind::archive, "truncated"));
    // what() renders the kind name followed by the detail in parentheses.
    EXPECT_STREQ(Skin::Failure(Skin::Failure::Kind::archive, "truncated").what(), "archive(truncated)");
}

TEST(SkinTest, SkipsEntriesThatCannotBeReadAndKeepsTheLastOfAName)
{
    // Three entries collide on main.bmp across folders and letter case. The encrypted one is
    // skipped, so the last readable one, b/MAIN.bmp, supplies the sheet. The viscolor.txt entry
    // cannot be read either, so the default colours remain.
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
    // When one stem exists in both formats, the BMP is used.
    const Skin both("x", {{"main.bmp", image('b')}, {"main.png", image('p')}}, decoder);
    EXPECT_EQ(both.sheets().at(Sheet::main).pixel(0, 0), FakeSkinImageDecoder::pixel('b', 0, 0));

    // A PNG-only skin loads, and a 108-wide nums_ex is kept because sheets are trimmed to their
    // extent of 99.
    const Skin png("x", {{"main.png", image('p')}, {"nums_ex.png", image('x', 108, 13)}}, decoder);
    EXPECT_TRUE(png.has(Sheet::numsEx));

    // A BMP that does not decode is not replaced by a PNG of the same stem.
    const Skin::Files corruptBmp{{"main.bmp", bytesOf("garbage")}, {"main.png", image('p')}};
    // With no usable main sheet the skin fails as empty, unless a skin.xml is present, in which
    // case it reports a modern skin.
    EXPECT_EQ(filesFailure(corruptBmp), Skin::Failure(Skin::Failure::Kind::empty));
    auto modern = corruptBmp;
    modern["skin.xml"] = bytesOf("<skin/>");
    EXPECT_EQ(filesFailure(modern), Skin::Failure(Skin::Failure::Kind::modernSkin));
    // An empty file map fails as empty too.
    EXPECT_EQ(filesFailure({}), Skin::Failure(Skin::Failure::Kind::empty));

    // Images the reader will not hold: larger than its sprites read, or fewer pixels than promised.
    EXPECT_EQ(filesFailure({{"main.bmp", image('B', Skin::windowWidth + 1, Skin::windowHeight)}}),
              Skin::Failure(Skin::Failure::Kind::empty));
    // Each rejected main image leaves the skin with no main sheet, so all three of these cases
    // fail as empty.
    EXPECT_EQ(filesFailure({{"main.bmp", image('L')}}), Skin::Failure(Skin::Failure::Kind::empty));
    EXPECT_EQ(filesFailure({{"main.bmp", image('m', 0, 116)}}), Skin::Failure(Skin::Failure::Kind::empty));
}

TEST(SkinTest, MainOnlySkinUsesDefaultsAndFallbackSheets)
{
    // With only main present, colours stay at their defaults, there is no mask, and sprites on
    // absent sheets yield no image.
    const Skin mainOnly("x", {{"main.bmp", image('m')}}, decoder);
    EXPECT_EQ(mainOnly.visColors(), Skin::defaultVisColors);
    EXPECT_FALSE(mainOnly.mask());
    EXPECT_FALSE(mainOnly.image(Sprite::numsExBlank));
    EXPECT_FALSE(mainOnly.image(Sprite::play));

    const Skin withNumbers(
        "x", {{"main.bmp", image('m')}, {"numbers.bmp", image('n', 99, 13)}, {"volume.bmp", image('v', 68, 433)}},
        decoder);
    // Digit 7 of nums_ex falls back to the numbers sheet at x 7 × 9 = 63.
    const auto digit = withNumbers.image(Sprite::digit(7, true));
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->width, 9);
    EXPECT_EQ(digit->pixel(0, 0), FakeSkinImageDecoder::pixel('n', 63, 0));
    // Balance level 2 comes from the volume sheet because balance.bmp is absent, at x 9 and y 2 ×
    // 15 = 30.
    const auto balance = withNumbers.image(Sprite::balance(2));
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->pixel(0, 0), FakeSkinImageDecoder::pixel('v', 9, 30));
}

TEST(SkinTest, ImagesAreClippedToTheirSheet)
{
    // Main is decoded at 200 by 100, smaller than its 275 by 116 extent, so sprites are clipped to
    // the decoded size.
    const Skin skin("x", {{"main.bmp", image('m', 200, 100)}, {"posbar.bmp", image('p', 300, 10)}}, decoder);
    const auto background = skin.image(Sprite::mainBackground);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->width, 200);
    EXPECT_EQ(background->height, 100);
    // The pressed thumb at x 278 on a 300-wide posbar is cut to 300 - 278 = 22 wide.
    const auto pressed = skin.image(Sprite::positionThumbPressed);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->width, 22);
    EXPECT_EQ(pressed->pixel(0, 9), FakeSkinImageDecoder::pixel('p', 278, 9));
    // Sprites lying wholly beyond the sheet, on either side, give no image.
    EXPECT_FALSE(skin.image(Sprite{Sheet::main, 200, 0, 5, 5}));
    EXPECT_FALSE(skin.image(Sprite{Sheet::main, -10, 0, 5, 5}));
}

TEST(SkinTest, SheetsAreKeptOnlyAsFarAsTheirSpritesRead)
{
    // Both images exceed their extents and are trimmed, main to the window size.
    const Skin skin("x", {{"main.bmp", image('m', 2000, 2000)}, {"volume.bmp", image('v', 300, 600)}}, decoder);
    EXPECT_EQ(skin.sheets().at(Sheet::main).width, Skin::windowWidth);
    EXPECT_EQ(skin.sheets().at(Sheet::main).height, Skin::windowHeight);
    // The volume sheet also stands in for the balance sheet.
    EXPECT_EQ(skin.sheets().at(Sheet::volume).width, 68);
    EXPECT_EQ(skin.sheets().at(Sheet::volume).height, 433);
    // The last pixel (37, 12) of the top balance level maps to (9 + 37, 405 + 12) = (46, 417),
    // which is still inside the trimmed 68 by 433 volume sheet.
    const auto balance = skin.image(Sprite::balance(Sprite::highestSliderLevel));
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->width, 38);
    EXPECT_EQ(balance->pixel(37, 12), FakeSkinImageDecoder::pixel('v', 46, 417));
}

// Real text files are a few kilobytes; a small archive can hold one of many megabytes, which would
// cost hundreds of megabytes to parse. Such a file is left out like an entry too large to read.
TEST(SkinTest, TextFilesLargerThanTheCapAreLeftOut)
{
    // Builds 3,000,000 × 6 = 18,000,000 bytes of colour lines and a region of a million triangles,
    // both of which compress to a small archive.
    std::string colors;
    for (int line = 0; line < 3'000'000; ++line) {
        colors += "9,8,7\n";
    }
    std::string region = "[Normal]\nNumPoints=";
    std::string points = "\nPointList=";
    for (int polygon = 0; polygon < 1'000'000; ++polygon) {
        region += "3,";
        points += "0,0 100,0 0,100 ";
    }
    region += points + "\n";
    const auto hostile = TestZip()
                             .deflated("main.bmp", image('m'))
                             .deflated("viscolor.txt", bytesOf(colors))
                             .deflated("region.txt", bytesOf(region))
                             .bytes();
    // Peak memory rise during construction is recorded as a test property, not asserted.
    const test::PeakMemoryRise peak;
    const Skin skin("x", hostile, decoder);
    RecordProperty("archiveBytes", std::to_string(hostile.size()));
    RecordProperty("textBytes", std::to_string(colors.size() + region.size()));
    RecordProperty("peakMemoryRiseBytes", std::to_string(peak.bytes()));
    // Both oversized files are left out, leaving the default colours and no mask.
    EXPECT_EQ(skin.visColors(), Skin::defaultVisColors);
    EXPECT_FALSE(skin.mask());

    // Pads the text with newlines to an exact byte count; the parsers skip the blank lines.
    const auto padded = [](std::string text, std::int64_t size) {
        text.resize(static_cast<std::size_t>(size), '\n');
        return bytesOf(text);
    };
    const Skin::Color red{255, 0, 0};
    // Files of exactly maxTextFileBytes are still read, so the cap includes its limit.
    const Skin atTheCap("x",
                        TestZip()
                            .stored("main.bmp", image('m'))
                            .deflated("viscolor.txt", padded("255,0,0", Skin::maxTextFileBytes))
                            .deflated("region.txt", padded(triangleRegion, Skin::maxTextFileBytes))
                            .bytes(),
                        decoder);
    EXPECT_EQ(atTheCap.visColors()[0], red);
    EXPECT_TRUE(atTheCap.mask());

    // An earlier file of the same name stands when the later one is too large.
    const Skin earlier("x",
                       TestZip()
                           .stored("main.bmp", image('m'))
                           .stored("a/viscolor.txt", bytesOf("255,0,0"))
                           .deflated("b/viscolor.txt", padded("1,2,3", Skin::maxTextFileBytes + 1))
                           .bytes(),
                       decoder);
    EXPECT_EQ(earlier.visColors()[0], red);

    // The cap also applies to files given directly as a map, not only to archive entries.
    const Skin::Files overTheCap{{"main.bmp", image('m')},
                                 {"viscolor.txt", padded("255,0,0", Skin::maxTextFileBytes + 1)},
                                 {"region.txt", padded(triangleRegion, Skin::maxTextFileBytes + 1)}};
    const Skin files("x", overTheCap, decoder);
    EXPECT_EQ(files.visColors(), Skin::defaultVisColors);
    EXPECT_FALSE(files.mask());
}

TEST(SkinTest, WantsOnlyMainWindowFiles)
{
    struct Case {
        std::string_view fileName;
        bool wanted;
    };
    // Only main-window sheets, the two text files and skin.xml are wanted, and stray dots around a
    // name are tolerated. Backups, equalizer files, other image formats, misspellings, other text
    // files and the empty name are not wanted.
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

TEST(SkinTest, MaskFillUsesEvenOddWithinAPolygon)
{
    // A bow-tie: the even-odd rule leaves the wedges between its crossing edges open.
    const Skin::Mask mask(10, 10, {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}});
    // Row 0 is open only at its right end. At row 2 the two wedges cover 0 to 2 and 7 to 10, and
    // at row 5, where the edges cross, only column 4 is left out.
    EXPECT_EQ(mask.rows[0], (std::vector<Range>{{9, 10}}));
    EXPECT_EQ(mask.rows[2], (std::vector<Range>{{0, 2}, {7, 10}}));
    EXPECT_EQ(mask.rows[5], (std::vector<Range>{{0, 4}, {5, 10}}));
}

} // namespace
} // namespace qf
