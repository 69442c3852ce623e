/*
 * Exercises QtSkinImageDecoder on its own and through Skin, which uses the decoder to read every
 * sheet in an archive. Images are built with QImage and turned into bytes with encoded(). They are
 * zipped with TestZip where a whole skin is needed. Each is decoded with the whole size limit, so
 * no crop can hide what was read. The cases cover accepted formats and depths, garbage and
 * oversized headers, formats Qt itself would read but the decoder refuses, a full archive with
 * sprites, colours and region mask, the memory kept for huge sheets, and randomly damaged
 * archives.
 */
#include "platform/image/QtSkinImageDecoder.h"
#include "core/Skin.h"
#include "core/Sprite.h"
#include "core/tests/TempDir.h"
#include "core/tests/TestZip.h"
#include "tests/support/PeakMemory.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <random>
#include <span>
#include <string>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::Bytes;
using test::bytesOf;

// Keeps every pixel the decoder accepts.
constexpr SkinImage::Size whole{SkinImageDecoder::maxSide, SkinImageDecoder::maxSide};

// Encodes through an in-memory QBuffer rather than a file. A failed save is recorded as a test
// failure, but the function still returns whatever bytes were written, possibly none.
Bytes encoded(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return Bytes(data.begin(), data.end());
}

// A sheet whose pixel at (x, y) has red x, green y and blue 7, so crops can be checked.
QImage gradient(int width, int height)
{
    // Format_RGB32 keeps alpha at 0xFF, so each decoded pixel reads as 0xFF, red, green, blue. The
    // modulo keeps each channel within 0..255 for sheets wider or taller than 256.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, 7));
        }
    }
    return image;
}

// Reads a little-endian 16-bit field, as BMP headers store them. Offset 28 is the bits-per-pixel
// field of the info header, used below to prove Qt wrote the depth each case means to test.
std::uint16_t le16(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

TEST(QtSkinImageDecoderTest, DecodesBitmapsOfEveryDepthAndPng)
{
    const QtSkinImageDecoder decoder;

    const Bytes bmp24 = encoded(gradient(30, 20), "BMP");
    ASSERT_EQ(le16(bmp24, 28), 24);
    const auto fromBmp = decoder.decode(bmp24, whole);
    ASSERT_TRUE(fromBmp);
    EXPECT_EQ(fromBmp->width, 30);
    EXPECT_EQ(fromBmp->height, 20);
    // Pixel (12, 5) of the gradient has red 12, green 5 and blue 7, giving 0xFF0C0507 in ARGB
    // order.
    EXPECT_EQ(fromBmp->pixel(12, 5), 0xFF0C0507u);

    QImage indexed(4, 3, QImage::Format_Indexed8);
    // More than sixteen colours cannot fit a 4-bit palette; the depth assertion below confirms the
    // writer chose 8 bits.
    QList<QRgb> palette(20, qRgb(9, 9, 9)); // enough colours for an 8-bit file
    palette[0] = qRgb(255, 0, 0);
    palette[1] = qRgb(0, 0, 255);
    indexed.setColorTable(palette);
    // Index 0 is red, so every pixel is red except (3, 2), which is set to index 1, blue.
    indexed.fill(0);
    indexed.setPixel(3, 2, 1);
    const Bytes bmp8 = encoded(indexed, "BMP");
    ASSERT_EQ(le16(bmp8, 28), 8);
    const auto fromPalette = decoder.decode(bmp8, whole);
    ASSERT_TRUE(fromPalette);
    EXPECT_EQ(fromPalette->pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(fromPalette->pixel(3, 2), 0xFF0000FFu);

    QImage translucent(2, 2, QImage::Format_ARGB32);
    translucent.fill(qRgba(10, 20, 30, 255));
    translucent.setPixel(1, 1, qRgba(0, 0, 0, 0));
    // The opaque pixel keeps its colour (10, 20, 30), which is 0xFF0A141E. For the cleared pixel
    // only the alpha byte is checked.
    const auto fromPng = decoder.decode(encoded(translucent, "PNG"), whole);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->pixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(fromPng->pixel(1, 1) >> 24, 0u);
}

TEST(QtSkinImageDecoderTest, RefusesGarbageAndImagesTooLargeFromTheirHeader)
{
    // A BMP header promising 60000 by 60000 pixels with no pixel data behind it.
    Bytes huge = encoded(gradient(1, 1), "BMP");
    // Offsets 18 and 22 are the BMP info header's width and height fields. Only their low bytes
    // change, so the rest of the 1-by-1 file stays as written and far fewer pixels follow than the
    // header promises.
    for (const std::size_t offset : {18u, 22u}) {
        huge[offset] = 0x60;
        huge[offset + 1] = 0xEA;
    }
    // Half a PNG keeps its header but loses image data, so the refusal must come while decoding
    // rather than from the size check.
    Bytes cut = encoded(gradient(40, 40), "PNG");
    cut.resize(cut.size() / 2);
    // One pixel beyond maxSide in either dimension must be refused.
    constexpr int tooLarge = SkinImageDecoder::maxSide + 1;

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Images one pixel too wide or too high decode in full if the header is not checked first;
    // cutting them down to what is kept would then hide that they were decoded.
    const std::vector<Case> cases{
        {"text", bytesOf("definitely not an image")},
        {"nothing", {}},
        {"a BMP signature alone", bytesOf("BM")},
        {"a PNG too wide", encoded(gradient(tooLarge, 1), "PNG")},
        {"a PNG too high", encoded(gradient(1, tooLarge), "PNG")},
        {"a BMP too wide", encoded(gradient(tooLarge, 1), "BMP")},
        {"a BMP too high", encoded(gradient(1, tooLarge), "BMP")},
        {"a BMP header of 60000 by 60000", huge},
        {"a PNG cut in half", cut},
    };
    const QtSkinImageDecoder decoder;
    for (const auto& c : cases) {
        // With whole as the limit, a refusal here can only come from the format or the header,
        // never from cropping.
        EXPECT_FALSE(decoder.decode(c.bytes, whole)) << c.what;
    }
    // The boundary itself: a side of exactly maxSide decodes at full width, so the limit is
    // inclusive.
    const auto largest = decoder.decode(encoded(gradient(SkinImageDecoder::maxSide, 1), "BMP"), whole);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->width, SkinImageDecoder::maxSide);
}

// A skin's sheets are BMP or PNG files. Any other format Qt could read is refused, whatever the
// file is called: an SVG's <image> draws a file from anywhere on the disk.
TEST(QtSkinImageDecoderTest, OnlyBitmapsAndPngsAreDecoded)
{
    // The bitmap is written outside any archive so the SVG below can point at it by absolute path.
    const test::TempDir scratch;
    const QString elsewhere = QString::fromStdString((scratch.path() / "elsewhere.bmp").string());
    QImage secret(275, 116, QImage::Format_RGB32);
    secret.fill(qRgb(200, 10, 30));
    ASSERT_TRUE(secret.save(elsewhere, "BMP"));
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"275\" height=\"116\">"
                                       "<image x=\"0\" y=\"0\" width=\"275\" height=\"116\" xlink:href=\"%1\"/>"
                                       "</svg>")
                            .arg(elsewhere);
    // One red pixel: a GIF89a header, a two-colour palette, one image block and the trailer.
    const Bytes gif{'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0,   0,
                    0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, 0x3B};

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Case> cases{
        {"SVG", bytesOf(svg.toStdString())},
        {"GIF", gif},
        {"JPEG", encoded(secret, "JPEG")},
        {"ICO", encoded(gradient(32, 32), "ICO")},
    };
    const QtSkinImageDecoder decoder;
    for (const auto& c : cases) {
        // Qt itself reads each of them; the SVG draws the file from outside the archive.
        const QImage read = QImage::fromData(c.bytes.data(), static_cast<int>(c.bytes.size()));
        ASSERT_FALSE(read.isNull()) << c.what;
        if (std::string_view(c.what) == "SVG") {
            // (100, 50) lies inside the image element, so the SVG rendered the red file from
            // outside the archive.
            EXPECT_EQ(read.pixel(100, 50), qRgb(200, 10, 30));
        }

        EXPECT_FALSE(decoder.decode(c.bytes, whole)) << c.what;
        // Stored under the main sheet's name, so the file name alone suggests a bitmap.
        const Bytes archive = test::TestZip().stored("main.bmp", c.bytes).bytes();
        try {
            Skin("hostile", archive, decoder);
            ADD_FAILURE() << c.what << " was read as the main sheet";
        } catch (const Skin::Failure& failure) {
            // With its only sheet refused, the archive is left with no sheet, and Skin throws the
            // empty kind.
            EXPECT_EQ(failure, Skin::Failure(Skin::Failure::Kind::empty)) << c.what;
        }
    }
}

TEST(QtSkinImageDecoderTest, ReadsAWinampStyleSkinArchive)
{
    QImage text(155, 18, QImage::Format_Indexed8);
    text.setColorTable({qRgb(0, 0, 0), qRgb(0, 255, 0)});
    text.fill(0);
    text.setPixel(135, 0, 1); // top left of the "@" cell

    const Bytes archive = test::TestZip()
                              .stored("Base/", {})
                              .stored("Base/MAIN.BMP", encoded(gradient(275, 116), "BMP"))
                              .deflated("Base/cbuttons.bmp", encoded(gradient(136, 36), "BMP"))
                              .deflated("Base/text.bmp", encoded(text, "BMP"))
                              .deflated("Base/nums_ex.png", encoded(gradient(108, 13), "PNG"))
                              .stored("Base/eqmain.bmp", encoded(gradient(275, 315), "BMP"))
                              .deflated("Base/viscolor.txt", bytesOf("0,0,0 // background\r\n"
                                                                     "24,33,41 // dots\r\n"
                                                                     "239,49,16\r\n"))
                              .deflated("Base/region.txt", bytesOf("[Normal]\r\n"
                                                                   "NumPoints=4, 4\r\n"
                                                                   "PointList=0,0, 275,0, 275,14, 0,14,"
                                                                   "  3,14 272,14 272,116 3,116\r\n"))
                              .bytes();

    const QtSkinImageDecoder decoder;
    const Skin skin("Base", archive, decoder);

    // The eqmain.bmp entry does not count among the sheets, and the two text files are not images,
    // leaving four.
    EXPECT_EQ(skin.sheets().size(), 4u);
    EXPECT_TRUE(skin.has(Skin::Sheet::main));
    EXPECT_TRUE(skin.has(Skin::Sheet::cbuttons));
    EXPECT_TRUE(skin.has(Skin::Sheet::text));
    EXPECT_TRUE(skin.has(Skin::Sheet::numsEx));
    EXPECT_FALSE(skin.has(Skin::Sheet::numbers));

    // playPressed is cut from cbuttons starting at (23, 18). Its first pixel is therefore the
    // gradient's red 23, green 18, blue 7.
    const auto play = skin.image(Sprite::playPressed);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->width, 23);
    EXPECT_EQ(play->pixel(0, 0), 0xFF171207u); // (23, 18) in the sheet
    const auto at = skin.image(Sprite::glyph(U'@'));
    ASSERT_TRUE(at);
    EXPECT_EQ(at->pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(at->pixel(1, 0), 0xFF000000u);
    const QImage drawable = QtSkinImageDecoder::toQImage(*play);
    EXPECT_EQ(drawable.size(), QSize(23, 18));
    // The sprite's bottom right pixel, (22, 17), is (45, 35) in the sheet, so the crop offset
    // survives toQImage.
    EXPECT_EQ(drawable.pixel(22, 17), qRgb(45, 35, 7));

    // There is no numbers sheet, so the digit comes from nums_ex. Its red value 0x51, that is 81,
    // shows the nine starts 81 pixels into that sheet.
    const auto nine = skin.image(Sprite::digit(9, false));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->pixel(0, 0), 0xFF510007u); // from nums_ex, standing in for numbers

    // viscolor.txt is read despite its trailing comments. It gives only three colours, so index 3
    // keeps the default.
    EXPECT_EQ(skin.visColors()[1], (Skin::Color{24, 33, 41}));
    EXPECT_EQ(skin.visColors()[3], Skin::defaultVisColors[3]);
    ASSERT_TRUE(skin.mask());
    // The first polygon spans x 0 to 275 across the top rows. The second spans x 3 to 272 from y
    // 14 down, so row 50 holds the single range 3 to 272 and the point (1, 100) is outside.
    EXPECT_EQ(skin.mask()->rows[0], (std::vector<Skin::Mask::Range>{{0, 275}}));
    EXPECT_EQ(skin.mask()->rows[50], (std::vector<Skin::Mask::Range>{{3, 272}}));
    EXPECT_FALSE(skin.mask()->contains(1, 100));
}

// A small archive of sheets as large as the decoder takes: each is kept only as far as its sprites
// read, so the skin costs what a classic one does, and every sprite is drawn as before.
TEST(QtSkinImageDecoderTest, SheetsAreKeptOnlyAsFarAsTheirSpritesRead)
{
    constexpr int side = SkinImageDecoder::maxSide;
    // The first eleven entries of allSheets, each written maxSide square, far larger than their
    // sprites need.
    const std::span<const Skin::Sheet> sheets(Skin::allSheets.data(), 11);
    test::TestZip zip;
    for (const Skin::Sheet sheet : sheets) {
        const SkinImage::Size extent = Sprite::extent(sheet);
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(qRgb(20, 40, 60));
        // A red marker at the last pixel the sheet's sprites read, so a kept image must end
        // exactly there.
        image.setPixel(extent.width - 1, extent.height - 1, qRgb(250, 0, 0));
        zip.deflated(std::string(Skin::rawValue(sheet)) + ".bmp", encoded(image, "BMP"));
    }
    const Bytes archive = zip.bytes();

    // PeakMemoryRise measures how far memory climbs while the skin is built. The value is only
    // recorded, never asserted.
    const test::PeakMemoryRise peak;
    const Skin skin("huge", archive, QtSkinImageDecoder());
    RecordProperty("peakMemoryRiseBytes", std::to_string(peak.bytes()));

    std::size_t keptBytes = 0;
    for (const Skin::Sheet sheet : sheets) {
        ASSERT_TRUE(skin.has(sheet)) << Skin::rawValue(sheet);
        const SkinImage& image = skin.sheets().at(sheet);
        EXPECT_EQ((SkinImage::Size{image.width, image.height}), Sprite::extent(sheet)) << Skin::rawValue(sheet);
        EXPECT_EQ(image.pixel(image.width - 1, image.height - 1), 0xFFFA0000u) << Skin::rawValue(sheet);
        // Four bytes per kept pixel, recorded beside the archive size for comparison.
        keptBytes += image.pixels.size() * sizeof(std::uint32_t);
    }
    // Sample sprites must still cut at their full size from the trimmed sheets.
    for (const Sprite& sprite : {Sprite::mainBackground, Sprite::titleBarInactive, Sprite::positionThumbPressed,
                                 Sprite::volume(Sprite::highestSliderLevel), Sprite::volumeThumb}) {
        const auto cut = skin.image(sprite);
        ASSERT_TRUE(cut);
        EXPECT_EQ((SkinImage::Size{cut->width, cut->height}), (SkinImage::Size{sprite.width, sprite.height}));
    }
    RecordProperty("archiveBytes", std::to_string(archive.size()));
    RecordProperty("keptPixelBytes", std::to_string(keptBytes));
}

// Damaged archives of real bitmaps reach Qt's readers with broken headers and pixel data; they must
// fail cleanly or parse.
TEST(QtSkinImageDecoderTest, DamagedBitmapArchivesNeverCrash)
{
    // An indexed image with a forty-colour palette, so the BMP carries a palette and 8-bit indices
    // for the damage to reach.
    QImage indexed(68, 433, QImage::Format_Indexed8);
    QList<QRgb> palette(40);
    for (int i = 0; i < palette.size(); ++i) {
        palette[i] = qRgb(i * 6, 255 - i * 6, 9);
    }
    indexed.setColorTable(palette);
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x) {
            indexed.setPixel(x, y, static_cast<uint>((x + y) % palette.size()));
        }
    }
    const Bytes valid = test::TestZip()
                            .stored("main.bmp", encoded(gradient(275, 116), "BMP"))
                            .stored("volume.bmp", encoded(indexed, "BMP"))
                            .stored("text.png", encoded(gradient(155, 18), "PNG"))
                            .bytes();
    const QtSkinImageDecoder decoder;
    // The undamaged archive must parse, so every failure below comes from the mutations.
    ASSERT_NO_THROW(Skin("valid", valid, decoder));

    // A fixed seed flips the same bytes on every run, so any crash repeats.
    std::mt19937 random(1214);
    int parsed = 0;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        Bytes bytes = valid;
        std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
        // Mostly early bytes, where the headers are.
        std::uniform_int_distribution<std::size_t> header(0, 200);
        for (int i = 0; i < 4; ++i) {
            // Even iterations damage the first 201 bytes, odd ones any byte. XOR with a value from
            // 1 to 255 always changes the byte.
            const std::size_t at = iteration % 2 == 0 ? header(random) : position(random);
            bytes[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
        try {
            const Skin skin("mutated", bytes, decoder);
            ++parsed;
            for (const auto& [sheet, image] : skin.sheets()) {
                // Whatever a damaged header claimed, each sheet kept must hold exactly width times
                // height pixels.
                EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
            }
        } catch (const Skin::Failure&) {
        }
    }
    // At least one mutated archive must still parse, so the loop tests more than refusal.
    EXPECT_GT(parsed, 0);
}

} // namespace
} // namespace qf
