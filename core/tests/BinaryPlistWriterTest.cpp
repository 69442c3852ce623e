#include "core/BinaryPlist.h"

#include "core/tests/BinaryPlistSamples.h"
#include "core/tests/SnapshotSamples.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

using namespace test;

TEST(BinaryPlistWriterTest, WritesAndReadsBackEveryKindOfValue)
{
    const KeyedValue tree = everyKind();
    const Bytes bytes = BinaryPlist::write(tree);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");
    EXPECT_EQ(BinaryPlist::read(bytes), tree);
}

TEST(BinaryPlistWriterTest, ScalarsAndTopLevelValuesRoundTrip)
{
    for (const KeyedValue& value : {integer(7), str("top"), date(-1.5), array({}), KeyedValue()}) {
        EXPECT_EQ(BinaryPlist::read(BinaryPlist::write(value)), value);
    }
    const KeyedValue nan = BinaryPlist::read(BinaryPlist::write(real(std::nan(""))));
    ASSERT_TRUE(std::holds_alternative<double>(nan.storage()));
    EXPECT_TRUE(std::isnan(std::get<double>(nan.storage())));
}

// References and offsets take as many bytes as the largest needs, three among them, which readers
// of the format take at any size.
TEST(BinaryPlistWriterTest, LargeTreesUseWiderReferencesAndOffsets)
{
    KeyedValue::Array items;
    for (int i = 0; i < 70000; ++i) {
        items.push_back(str("song " + std::to_string(i)));
    }
    const KeyedValue tree = array(std::move(items));
    const Bytes bytes = BinaryPlist::write(tree);
    const std::uint8_t* trailer = bytes.data() + bytes.size() - 32;
    EXPECT_EQ(trailer[6], 3); // offsets past 64 KB, not past 16 MB
    EXPECT_EQ(trailer[7], 3); // more than 65535 objects
    EXPECT_EQ(BinaryPlist::read(bytes), tree);

    const KeyedValue pastSixteenMegabytes = array({KeyedValue(KeyedValue::Data(std::size_t{17} << 20)), str("after")});
    const Bytes large = BinaryPlist::write(pastSixteenMegabytes);
    EXPECT_EQ(large[large.size() - 32 + 6], 4);
    EXPECT_EQ(large[large.size() - 32 + 7], 1);
    EXPECT_EQ(BinaryPlist::read(large), pastSixteenMegabytes);
}

TEST(BinaryPlistWriterTest, EqualKeysAndTextsAreStoredOnce)
{
    const KeyedValue row = dict({{"title", str("Same")}, {"artist", str("Same")}});
    const Bytes bytes = BinaryPlist::write(array({row, row, row}));
    const std::uint8_t* trailer = bytes.data() + bytes.size() - 32;
    // The array, three dictionaries, two keys and one text.
    EXPECT_EQ(trailer[8 + 7], 7);
}

TEST(BinaryPlistWriterTest, WriterRefusesInvalidTextAndTooDeepTrees)
{
    for (const std::string& bad : {std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
                                   std::string("\xF4\x90\x80\x80"), std::string("\xFF")}) {
        EXPECT_THROW(BinaryPlist::write(str(bad)), BinaryPlist::Error) << bad;
    }
    KeyedValue deepest = str("leaf");
    for (int i = 0; i < BinaryPlist::maxDepth; ++i) {
        deepest = array({deepest});
    }
    EXPECT_EQ(BinaryPlist::read(BinaryPlist::write(deepest)), deepest);
    EXPECT_THROW(BinaryPlist::write(array({deepest})), BinaryPlist::Error);
}

// A list written element by element gives the very bytes of the whole tree, whether or not its
// elements share texts with the rest and whatever reference width the count calls for.
TEST(BinaryPlistWriterTest, DeferredListsWriteTheSameBytesAsTheWholeTree)
{
    for (int count : {0, 3, 40, 60, 300}) {
        const auto element = [](std::size_t i) {
            return dict({{"name", str("Song " + std::to_string(i % 7))}, {"index", integer(std::int64_t(i))}});
        };
        KeyedValue::Array elements;
        for (int i = 0; i < count; ++i) {
            elements.push_back(element(std::size_t(i)));
        }
        const KeyedValue whole =
            dict({{"first", str("Song 1")}, {"songs", array(std::move(elements))}, {"last", str("name")}});
        const KeyedValue outline = dict({{"first", str("Song 1")}, {"songs", array({})}, {"last", str("name")}});
        const BinaryPlist::Deferred deferred[] = {{&outline.at("songs"), std::size_t(count), element}};
        EXPECT_EQ(BinaryPlist::write(outline, deferred), BinaryPlist::write(whole)) << count;
    }
}

// The bytes of `records` repeated to `count`, written as one deferred list straight through the
// encoder, and written from their trees.
template <class T> std::pair<Bytes, Bytes> encoderAndTreeBytes(const std::vector<T>& records, std::size_t count)
{
    const KeyedValue outline = dict({{"records", array({})}, {"title", str("Song 1")}});
    const auto element = [&](std::size_t i) { return records[i % records.size()].encode(); };
    const auto write = [&](BinaryPlist::Encoder& out, std::size_t i) {
        return records[i % records.size()].encode(out);
    };
    const BinaryPlist::Deferred direct[] = {{&outline.at("records"), count, element, write}};
    const BinaryPlist::Deferred trees[] = {{&outline.at("records"), count, element}};
    return {BinaryPlist::write(outline, direct), BinaryPlist::write(outline, trees)};
}

// Records written straight through the encoder give the very bytes of their trees: every ref kind, a
// URL with a base, artwork with and without colours, missing optional fields, both flags and texts
// beyond ASCII, in one range and in ranges on several threads.
TEST(BinaryPlistWriterTest, RecordsWrittenThroughTheEncoderGiveTheBytesOfTheirTrees)
{
    std::vector<Track> songs;
    for (int i = 0; i < 12; ++i) {
        songs.push_back(test::sampleTrack(i));
    }
    const Url base = *Url::parse("https://media.example/library/");
    songs.push_back(Track(ItemRef::local(*Url::parse("songs/one.m4a", base)), "Çà", "", "Album", 0,
                          ArtworkRef("https://is3.example/{w}x{h}.png", 0x102030, 0x405060), -3, -1.5));
    std::vector<Collection> collections;
    for (const ItemKind kind : {ItemKind::album, ItemKind::playlist, ItemKind::station}) {
        for (int i = 0; i < 4; ++i) {
            collections.push_back(test::sampleCollection(i, kind));
        }
    }
    for (const std::size_t count : {std::size_t{13}, std::size_t{5000}}) {
        const auto [songsDirect, songsTree] = encoderAndTreeBytes(songs, count);
        EXPECT_EQ(songsDirect, songsTree) << count;
        const auto [collectionsDirect, collectionsTree] = encoderAndTreeBytes(collections, count);
        EXPECT_EQ(collectionsDirect, collectionsTree) << count;
    }
}

} // namespace
} // namespace qf
