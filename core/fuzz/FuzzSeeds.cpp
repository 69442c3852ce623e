// Writes the fuzzers' seed corpora into <folder>/<target>/: small real inputs of each format, made
// with the same writers and test builders the unit tests use.
#include "core/BinaryPlist.h"
#include "core/SnapshotStore.h"
#include "core/tests/FakeSkinImageDecoder.h"
#include "core/tests/SnapshotSamples.h"
#include "core/tests/TestZip.h"

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using qf::test::Bytes;
using qf::test::bytesOf;
using qf::test::TestZip;

// Creates folder/target if needed, then writes the bytes in binary mode, replacing any file of
// that name.
void put(const std::filesystem::path& folder, const std::string& target, const std::string& name, const Bytes& bytes)
{
    std::filesystem::create_directories(folder / target);
    std::ofstream(folder / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Saves the image into memory through a QBuffer in the given format and copies the encoded bytes
// out.
Bytes encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return Bytes(bytes.begin(), bytes.end());
}

// The first colour line carries a trailing // remark, so seeds include text after the three
// numbers.
const std::string visColors = "0,0,0 // background\n24,33,41\n239,49,16\n206,41,16\n214,90,0\n";
// Two sections whose NumPoints match their PointList: eight pairs for Normal and four for
// WindowShade.
const std::string region = "[Normal]\nNumPoints=8\nPointList=0,1 275,1 275,14 273,14 273,115 2,115 2,14 0,14\n"
                           "[WindowShade]\nNumPoints=4\nPointList=0,0 275,0 275,14 0,14\n";

// Builds a skin ZIP of five bitmaps and two text files, mixing deflated and stored entries; the
// callback gets a one-letter tag and the size, so one layout serves fake images and real BMPs
// alike.
Bytes skin(const std::function<Bytes(char tag, int width, int height)>& image)
{
    return TestZip()
        .deflated("Skin/main.bmp", image('m', 275, 116))
        .stored("Skin/cbuttons.bmp", image('c', 136, 36))
        .deflated("Skin/titlebar.bmp", image('t', 344, 87))
        .deflated("Skin/text.bmp", image('x', 155, 18))
        .deflated("Skin/numbers.bmp", image('n', 99, 13))
        .deflated("Skin/viscolor.txt", bytesOf(visColors))
        .stored("Skin/region.txt", bytesOf(region))
        .bytes();
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted; anything else exits with status 2.
    if (argc != 2) {
        std::cerr << "usage: FuzzSeeds <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];

    // One encoded snapshot seeds both the snapshot fuzzer and the property-list fuzzer, since
    // SnapshotFuzz reads snapshots through BinaryPlist::Document.
    const Bytes snapshot = qf::SnapshotStore::encode(qf::test::sampleSnapshot(6));
    put(folder, "SnapshotFuzz", "snapshot", snapshot);
    put(folder, "BinaryPlistFuzz", "snapshot", snapshot);
    // Covers a negative integer, one beyond 32 bits (1 << 40 = 1099511627776), a real, a boolean,
    // non-ASCII and empty texts, a negative date and raw data.
    put(folder, "BinaryPlistFuzz", "values",
        qf::BinaryPlist::write(qf::KeyedValue(qf::KeyedValue::Dictionary{
            {"numbers", qf::KeyedValue::Array{std::int64_t{-7}, std::int64_t{1} << 40, 2.5, true}},
            {"texts", qf::KeyedValue::Array{"plain", "Café ünïcode", ""}},
            {"date", qf::KeyedValue::date(-1.5)},
            {"data", qf::KeyedValue::Data{1, 2, 3}}})));

    // The tag character becomes the byte the fake decoder receives for that image.
    const auto fake = [](char tag, int width, int height) {
        return qf::test::FakeSkinImageDecoder::image(static_cast<std::uint8_t>(tag), width, height);
    };
    // The same fake-image skin seeds the archive fuzzer and the skin fuzzer, which decodes with
    // this same fake decoder.
    const Bytes fakeSkin = skin(fake);
    put(folder, "SkinArchiveFuzz", "skin", fakeSkin);
    put(folder, "SkinFuzz", "skin", fakeSkin);

    // Each image is one flat colour with hue tag * 7 mod 360; for 'm' (109) that is 763 mod 360 =
    // 43.
    const auto bmp = [](char tag, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(tag * 7 % 360, 200, 200));
        return encoded(image, "BMP");
    };
    put(folder, "SkinImageFuzz", "skin", skin(bmp));
    // One small 8x4 image gives seeds in two real formats, BMP and PNG.
    QImage small(8, 4, QImage::Format_ARGB32);
    small.fill(Qt::red);
    put(folder, "SkinImageFuzz", "bmp", encoded(small, "BMP"));
    put(folder, "SkinImageFuzz", "png", encoded(small, "PNG"));

    // Entries cover a preset at the top folder, an upper-case extension in a subfolder, a
    // dot-named file, a non-preset file and a bare directory entry.
    put(folder, "MilkdropPresetPackFuzz", "pack",
        TestZip()
            .deflated("presets-master/Artist - Name.milk", bytesOf("[preset00]\nfRating=3\nzoom=1.01\n"))
            .stored("presets-master/Other/Loud.MILK", bytesOf("[preset00]\nwarp=0.5\n"))
            .stored("presets-master/.hidden.milk", bytesOf("x"))
            .stored("presets-master/readme.txt", bytesOf("not a preset"))
            .stored("presets-master/sub/", {})
            .bytes());
    // 80 bytes, all zero except offsets 0 and 16.
    Bytes ring(16 + 64, 0);
    ring[0] = 0x40;
    ring[16] = 0x3f;
    put(folder, "MilkdropRingFuzz", "ring", ring);
    // The text fuzzer's seeds reuse the same colour and region texts as the skins.
    put(folder, "SkinTextFuzz", "viscolor", bytesOf(visColors));
    put(folder, "SkinTextFuzz", "region", bytesOf(region));

    // One path-only link and one absolute link.
    put(folder, "MusicPageLinkFuzz", "relative", bytesOf("/v1/me/library/songs?offset=100"));
    put(folder, "MusicPageLinkFuzz", "absolute", bytesOf("https://api.music.apple.com/v1/catalog/us/songs?offset=25"));
    // A JSON object with both token fields.
    put(folder, "MusicTokensFuzz", "tokens",
        bytesOf(R"({"developerToken":"eyJhbGciOiJFUzI1NiJ9.e30.c2ln","musicUserToken":"AmUserToken+/="})"));
    // A single response with six item types and a next link, so item parsing sees each kind.
    put(folder, "MusicItemFuzz", "songs", bytesOf(R"({"data":[
{"id":"1440857781","type":"songs","attributes":{"name":"Song","artistName":"Artist","albumName":"Album",
 "durationInMillis":215000,"trackNumber":3,"releaseDate":"2019-05-01",
 "artwork":{"url":"https://example.com/a/{w}x{h}bb.jpg","width":3000,"height":3000,"bgColor":"1a2b3c","textColor1":"ffffff"},
 "previews":[{"url":"https://example.com/p.m4a"}],"playParams":{"id":"1440857781","kind":"song"}}},
{"id":"i.ABC","type":"library-songs","attributes":{"name":"Mine","artistName":"Me","albumName":"Home",
 "durationInMillis":1000,"dateAdded":"2024-01-02T03:04:05Z","playParams":{"id":"i.ABC","kind":"song","catalogId":"1"}}},
{"id":"l.X","type":"library-albums","attributes":{"name":"Album","artistName":"Artist"}},
{"id":"p.Y","type":"library-playlists","attributes":{"name":"List","canEdit":true}},
{"id":"ra.1","type":"stations","attributes":{"name":"Radio"}},
{"id":"r.Z","type":"library-artists","attributes":{"name":"Artist"}}
],"next":"/v1/me/library/songs?offset=100"})"));
    return 0;
}
