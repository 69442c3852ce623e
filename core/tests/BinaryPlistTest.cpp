/*
 * Tests the binary property-list writer and reader end to end. Trees go through BinaryPlist::write
 * and come back through BinaryPlist::read, or are walked in place with Document and Node.
 * Hand-made files from craft probe each bound the reader checks, and plistutil checks
 * compatibility when it is installed. The file defines its own copies of the value helpers,
 * Trailer, craft and damagedCopies. Deferred lists and the Encoder are checked against the bytes
 * of the equivalent whole tree, so any change in how the writer orders objects must keep those
 * paths byte for byte the same.
 */
#include "core/BinaryPlist.h"

#include "core/DecodingError.h"
#include "core/SnapshotStore.h"

#include "core/tests/SnapshotSamples.h"
#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <thread>

namespace qf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each helper wraps one value in a KeyedValue; date needs KeyedValue::date, since a plain double
// would become a real.
KeyedValue str(std::string text)
{
    return {std::move(text)};
}
KeyedValue integer(std::int64_t value)
{
    return {value};
}
KeyedValue real(double value)
{
    return {value};
}
KeyedValue date(double seconds)
{
    return KeyedValue::date(seconds);
}
KeyedValue array(KeyedValue::Array items)
{
    return {std::move(items)};
}
KeyedValue dict(KeyedValue::Dictionary entries)
{
    return {std::move(entries)};
}

// A tree with every kind of value and the size boundaries of the format's counts and integers.
KeyedValue everyKind()
{
    // Integers at even indexes and texts at odd ones give a mixed array of 300, longer than 255.
    KeyedValue::Array many;
    for (int i = 0; i < 300; ++i) {
        many.push_back(i % 2 == 0 ? integer(i * 1000) : str("name " + std::to_string(i)));
    }
    // The integers straddle the 8-, 16- and 32-bit unsigned limits and include -1 and both 64-bit
    // extremes; -0.0, infinity, an empty blob and an embedded NUL, kept by the explicit length 10,
    // are the other edge cases.
    return dict({
        {"null", KeyedValue()},
        {"flags", array({{true}, {false}})},
        {"integers", array({integer(0), integer(255), integer(256), integer(65535), integer(65536), integer(4294967295),
                            integer(4294967296), integer(-1), integer(std::numeric_limits<std::int64_t>::max()),
                            integer(std::numeric_limits<std::int64_t>::min())})},
        {"reals", array({real(0.5), real(-0.0), real(1e300), real(std::numeric_limits<double>::infinity())})},
        {"dates", array({date(0), date(-978307200.25), date(629999999.5)})},
        {"data", array({{KeyedValue::Data{}}, {KeyedValue::Data(40, 0xAB)}})},
        {"strings", array({str(""), str("fifteen chars!!"), str("Café Noir"), str("ＭＯＯＮ 🎵"),
                           str(std::string("nul\0inside", 10))})},
        {"many", array(std::move(many))},
        {"nested", dict({{"empty", dict({})}, {"list", array({})}, {"Étude", str("é")}})},
    });
}

TEST(BinaryPlistTest, WritesAndReadsBackEveryKindOfValue)
{
    const KeyedValue tree = everyKind();
    const Bytes bytes = BinaryPlist::write(tree);
    // The file must open with the eight-byte magic and version.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");
    // The whole tree is compared at once, so any one value read back wrong fails the test.
    EXPECT_EQ(BinaryPlist::read(bytes), tree);
}

TEST(BinaryPlistTest, ScalarsAndTopLevelValuesRoundTrip)
{
    // An integer, a text, a negative fractional date, an empty array and a null each stand alone
    // as the top object.
    for (const KeyedValue& value : {integer(7), str("top"), date(-1.5), array({}), KeyedValue()}) {
        EXPECT_EQ(BinaryPlist::read(BinaryPlist::write(value)), value);
    }
    // NaN is checked apart because NaN never equals itself, so tree equality would fail even on a
    // correct round trip; the test checks that a double comes back and that it is NaN.
    const KeyedValue nan = BinaryPlist::read(BinaryPlist::write(real(std::nan(""))));
    ASSERT_TRUE(std::holds_alternative<double>(nan.storage()));
    EXPECT_TRUE(std::isnan(std::get<double>(nan.storage())));
}

// References and offsets take as many bytes as the largest needs, three among them, which readers
// of the format take at any size.
TEST(BinaryPlistTest, LargeTreesUseWiderReferencesAndOffsets)
{
    KeyedValue::Array items;
    // 70000 distinct texts plus the array make more than 65535 objects and push offsets past 64
    // KB.
    for (int i = 0; i < 70000; ++i) {
        items.push_back(str("song " + std::to_string(i)));
    }
    const KeyedValue tree = array(std::move(items));
    const Bytes bytes = BinaryPlist::write(tree);
    // The trailer is the last 32 bytes; by the layout craft mirrors, byte 6 is the offset width
    // and byte 7 the reference width.
    const std::uint8_t* trailer = bytes.data() + bytes.size() - 32;
    EXPECT_EQ(trailer[6], 3); // offsets past 64 KB, not past 16 MB
    EXPECT_EQ(trailer[7], 3); // more than 65535 objects
    EXPECT_EQ(BinaryPlist::read(bytes), tree);

    // One 17 MiB blob pushes the offset of the text after it past 16 MiB, so offsets need four
    // bytes, while three objects need only one-byte references.
    const KeyedValue pastSixteenMegabytes = array({KeyedValue(KeyedValue::Data(std::size_t{17} << 20)), str("after")});
    const Bytes large = BinaryPlist::write(pastSixteenMegabytes);
    EXPECT_EQ(large[large.size() - 32 + 6], 4);
    EXPECT_EQ(large[large.size() - 32 + 7], 1);
    EXPECT_EQ(BinaryPlist::read(large), pastSixteenMegabytes);
}

TEST(BinaryPlistTest, EqualKeysAndTextsAreStoredOnce)
{
    // Both fields hold the same text, and the three rows are equal.
    const KeyedValue row = dict({{"title", str("Same")}, {"artist", str("Same")}});
    const Bytes bytes = BinaryPlist::write(array({row, row, row}));
    // Trailer bytes 8 to 15 hold the object count big-endian, so byte 15 alone carries it while
    // the count is below 256.
    const std::uint8_t* trailer = bytes.data() + bytes.size() - 32;
    // The array, three dictionaries, two keys and one text.
    EXPECT_EQ(trailer[8 + 7], 7);
}

TEST(BinaryPlistTest, WriterRefusesInvalidTextAndTooDeepTrees)
{
    // Each of these byte sequences is invalid UTF-8; the writer must refuse it with an Error
    // rather than write it.
    for (const std::string& bad : {std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
                                   std::string("\xF4\x90\x80\x80"), std::string("\xFF")}) {
        EXPECT_THROW(BinaryPlist::write(str(bad)), BinaryPlist::Error) << bad;
    }
    // deepest has exactly maxDepth arrays around the leaf and must round trip; one more array must
    // be refused by the writer itself.
    KeyedValue deepest = str("leaf");
    for (int i = 0; i < BinaryPlist::maxDepth; ++i) {
        deepest = array({deepest});
    }
    EXPECT_EQ(BinaryPlist::read(BinaryPlist::write(deepest)), deepest);
    EXPECT_THROW(BinaryPlist::write(array({deepest})), BinaryPlist::Error);
}

// What a crafted file's trailer says; unset counts and table place fall back to what the file
// holds.
struct Trailer {
    std::uint8_t offsetSize = 1;
    // Recorded only; the bytes of each object must already use this reference width.
    std::uint8_t refSize = 1;
    std::optional<std::uint64_t> objectCount;
    std::uint64_t top = 0;
    std::optional<std::uint64_t> tableOffset;
};

// Lays out hand-made objects as a file: header, objects, offset table, trailer.
Bytes craft(const std::vector<Bytes>& objects, const std::function<void(Trailer&)>& adjust = {})
{
    // adjust is applied first so both the table and the trailer use its values.
    Trailer trailer;
    if (adjust) {
        adjust(trailer);
    }
    // Header of eight bytes: the first object starts at offset 8.
    Bytes out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (const Bytes& object : objects) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    // Read before the table is written, so the default points at the table's first byte.
    const std::uint64_t tableOffset = trailer.tableOffset.value_or(out.size());
    for (std::uint64_t offset : offsets) {
        // Big-endian entries of offsetSize bytes, low bytes kept; a size of 0 writes no entries,
        // since shift starts at -8.
        for (int shift = (trailer.offsetSize - 1) * 8; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(offset >> shift));
        }
    }
    const auto put64 = [&](std::uint64_t value) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    // Six zero bytes, then offsetSize and refSize at trailer bytes 6 and 7, then three eight-byte
    // big-endian fields.
    out.insert(out.end(), 6, 0);
    out.push_back(trailer.offsetSize);
    out.push_back(trailer.refSize);
    put64(trailer.objectCount.value_or(objects.size()));
    put64(trailer.top);
    put64(tableOffset);
    return out;
}

// Returns a copy with one byte replaced; at must lie inside the file.
Bytes patched(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

// Returns a copy one byte shorter; the input must not be empty.
Bytes cutShort(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

TEST(BinaryPlistTest, ReadsFormsThatOtherWritersUse)
{
    // Four-byte reals, sixteen-byte integers and counts written as integers even when short.
    EXPECT_EQ(BinaryPlist::read(craft({{0x22, 0x3F, 0xC0, 0x00, 0x00}})), real(1.5));
    // A sixteen-byte integer with every byte set must read as -1.
    Bytes wide{0x14};
    wide.insert(wide.end(), 8, 0xFF);
    wide.insert(wide.end(), 8, 0xFF);
    EXPECT_EQ(BinaryPlist::read(craft({wide})), integer(-1));
    EXPECT_EQ(BinaryPlist::read(craft({{0x5F, 0x10, 0x02, 'h', 'i'}})), str("hi"));
    EXPECT_EQ(BinaryPlist::read(craft({{0x62, 0xD8, 0x3C, 0xDF, 0xB5}})), str("🎵"));
    // A text shared by two places is read into both.
    EXPECT_EQ(BinaryPlist::read(craft({{0xA2, 0x01, 0x01}, {0x51, 'x'}})), array({str("x"), str("x")}));
}

TEST(BinaryPlistTest, RefusesDamagedFilesWithAnError)
{
    // Sixteen bytes of 0x7F hold a value no 64-bit integer can.
    Bytes hugeInt{0x14};
    hugeInt.insert(hugeInt.end(), 16, 0x7F);
    Bytes deepChain;
    // 400 arrays each name the next by a two-byte big-endian index i + 1, ending in a last object;
    // the trailer below sets two-byte sizes to match.
    std::vector<Bytes> chain;
    for (int i = 0; i < 400; ++i) {
        chain.push_back({0xA1, static_cast<std::uint8_t>((i + 1) >> 8), static_cast<std::uint8_t>(i + 1)});
    }
    chain.push_back({0x00});
    // Each array holds the next one twice: 2^60 values if shared containers were expanded without limit.
    std::vector<Bytes> bomb;
    // Object i names object i + 1 twice; 61 objects fit one-byte references.
    for (int i = 0; i < 60; ++i) {
        bomb.push_back({0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
    }
    bomb.push_back({0x09});

    // Each entry pairs a name, printed when its check fails, with bytes that read must refuse with
    // BinaryPlist::Error.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"not a property list", Bytes(64, 'x')},
        {"other format version",
         [] {
             // Byte 7 is the last character of the header, the second digit of the version.
             Bytes b = craft({{0x09}});
             b[7] = '1';
             return b;
         }()},
        {"cut short by one byte", cutShort(craft({{0x09}}))},
        {"offset size zero", craft({{0x09}}, [](Trailer& t) { t.offsetSize = 0; })},
        {"reference size nine", craft({{0x09}}, [](Trailer& t) { t.refSize = 9; })},
        {"no objects", craft({{0x09}}, [](Trailer& t) { t.objectCount = 0; })},
        {"absurd object count", craft({{0x09}}, [](Trailer& t) { t.objectCount = std::uint64_t{1} << 62; })},
        {"object count overflows the table", craft({{0x09}},
                                                   [](Trailer& t) {
                                                       // With eight-byte entries, the largest count times
                                                       // eight overflows 64 bits, so the table-size check
                                                       // must not wrap around.
                                                       t.offsetSize = 8;
                                                       t.objectCount = ~std::uint64_t{0};
                                                   })},
        {"top object out of range", craft({{0x09}}, [](Trailer& t) { t.top = 1; })},
        {"table offset past the end", craft({{0x09}}, [](Trailer& t) { t.tableOffset = 1000; })},
        {"table offset inside the header", craft({{0x09}}, [](Trailer& t) { t.tableOffset = 3; })},
        {"object offset inside the table", patched(craft({{0x09}}), 9, 9)},
        {"object offset inside the header", patched(craft({{0x09}}), 9, 2)},
        {"reference out of range", craft({{0xA1, 0x05}})},
        {"array holding itself", craft({{0xA1, 0x00}})},
        {"two arrays holding each other", craft({{0xA1, 0x01}, {0xA1, 0x00}})},
        {"dictionary holding itself", craft({{0xD1, 0x01, 0x00}, {0x51, 'k'}})},
        {"data longer than the file", craft({{0x4F, 0x10, 0xFF}})},
        {"count of 2^64 - 1", craft({{0xAF, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}})},
        {"dictionary count overflowing", craft({{0xDF, 0x13, 0x80, 0, 0, 0, 0, 0, 0, 1}})},
        {"text count overflowing", craft({{0x6F, 0x13, 0x80, 0, 0, 0, 0, 0, 0, 1}})},
        {"count that is not an integer", craft({{0x5F, 0x23, 0, 0, 0, 0, 0, 0, 0, 0}})},
        {"count cut off", craft({{0x5F}})},
        {"integer cut off", craft({{0x13, 0x01}})},
        {"integer of 32 bytes", craft({{0x15, 0x01}})},
        {"integer beyond 64 bits", craft({hugeInt})},
        {"real of two bytes", craft({{0x21, 0x01, 0x02}})},
        {"date of four bytes", craft({{0x32, 0, 0, 0, 0}})},
        {"key that is not a text", craft({{0xD1, 0x01, 0x01}, {0x10, 0x01}})},
        {"unpaired surrogate", craft({{0x61, 0xD8, 0x3C}})},
        {"low surrogate alone", craft({{0x62, 0xDF, 0xB5, 0x00, 0x41}})},
        {"ASCII text with a high byte", craft({{0x51, 0xC3}})},
        {"keyed-archive identifier", craft({{0x80, 0x01}})},
        {"set", craft({{0xC0}})},
        {"fill byte", craft({{0x0F}})},
        {"nesting deeper than allowed", craft(chain,
                                              [](Trailer& t) {
                                                  // Two-byte offsets and references match the two-byte
                                                  // indexes the chain objects hold.
                                                  t.offsetSize = 2;
                                                  t.refSize = 2;
                                              })},
        {"shared containers expanding without bound", craft(bomb)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(BinaryPlist::read(bytes), BinaryPlist::Error) << name;
    }
}

// Each bound of the reader met exactly and missed by one, in files where nothing else gives the
// miss away: a table longer than the object count, and containers that end where the table begins.
TEST(BinaryPlistTest, ReadsUpToEachBoundAndNotOneFurther)
{
    // Nine one-byte objects then `last`: the offset table's first byte reads as reference 8.
    const auto afterNine = [](const Bytes& filler, const Bytes& last) {
        // With one-byte fillers the table starts right after last, and top 9 makes last the root.
        std::vector<Bytes> objects(9, filler);
        objects.push_back(last);
        return craft(objects, [](Trailer& t) { t.top = 9; });
    };
    // counting builds a Trailer adjustment that sets only the object count.
    const auto counting = [](std::uint64_t objectCount) {
        return [objectCount](Trailer& t) { t.objectCount = objectCount; };
    };

    // These bytes read with a count of 2 and are refused below with a count of 1: a reference is
    // valid only below the count.
    EXPECT_EQ(BinaryPlist::read(craft({{0xA1, 0x01}, {0x09}}, counting(2))), array({{true}}));
    // Top 1 reads as the last of two objects; with the count cut to 1 below, the same top is
    // refused.
    EXPECT_EQ(BinaryPlist::read(craft({{0x09}, {0x08}}, [](Trailer& t) { t.top = 1; })), KeyedValue(false));
    // A UTF-16 text exactly its length reads; the case below drops its last byte.
    EXPECT_EQ(BinaryPlist::read(craft({{0x62, 0x00, 'A', 0x00, 'B'}})), str("AB"));
    // The second reference is the table's first byte, 8, which names a filler and reads; below, a
    // count one larger runs into the table.
    EXPECT_EQ(BinaryPlist::read(afterNine({0x09}, {0xA2, 0x00, 0x08})), array({{true}, {true}}));
    // A two-byte table with its true count of 1 reads; below, a count of 2 would take the second
    // entry from the trailer's zero bytes.
    EXPECT_EQ(BinaryPlist::read(craft({{0x09}}, [](Trailer& t) { t.offsetSize = 2; })), KeyedValue(true));

    // Each file is read whole and read in place the way a record decoder walks it.
    using Walk = std::function<void(const BinaryPlist::Node&)>;
    const Walk asArray = [](const BinaryPlist::Node& node) { node.asArray(); };
    const Walk asBool = [](const BinaryPlist::Node& node) { node.asBool(); };
    struct Case {
        const char* name;
        Bytes bytes;
        Walk walk;
    };
    // Each file must be refused both by read of the whole tree and by its own walk, so the two
    // paths keep the same bounds.
    const Case pastTheBound[] = {
        {"reference equal to the object count", craft({{0xA1, 0x01}, {0x09}}, counting(1)), asArray},
        {"top object equal to the object count",
         craft({{0x09}, {0x08}},
               [](Trailer& t) {
                   t.objectCount = 1;
                   t.top = 1;
               }),
         asBool},
        {"UTF-16 text one byte short of its units", craft({{0x62, 0x00, 'A', 0x00}}),
         [](const BinaryPlist::Node& node) { node.asString(); }},
        {"array count one past its area", afterNine({0x09}, {0xA2, 0x00}), asArray},
        {"dictionary count one past its area", afterNine({0x51, 'k'}, {0xD1, 0x00}),
         [](const BinaryPlist::Node& node) { node.find("k"); }},
        {"object count past a two-byte offset table",
         craft({{0x09}},
               [](Trailer& t) {
                   t.offsetSize = 2;
                   t.objectCount = 2;
               }),
         asBool},
    };
    for (const Case& file : pastTheBound) {
        EXPECT_THROW(BinaryPlist::read(file.bytes), BinaryPlist::Error) << file.name;
        EXPECT_THROW(file.walk(BinaryPlist::Document(file.bytes).root()), BinaryPlist::Error) << file.name;
    }
}

KeyedValue snapshotLike()
{
    KeyedValue::Array songs;
    // Forty songs, each with a text four dictionaries down under "ref", a real, an integer and a
    // date one day apart; every third title goes beyond ASCII.
    for (int i = 0; i < 40; ++i) {
        songs.push_back(dict({
            {"ref", dict({{"library", dict({{"_0", dict({{"raw", str("i." + std::to_string(i))}})}})}})},
            {"title", str(i % 3 == 0 ? "Café " + std::to_string(i) : "Song " + std::to_string(i))},
            {"artist", str("Artist " + std::to_string(i % 4))},
            {"duration", real(180.5 + i)},
            {"trackNumber", integer(i)},
            {"dateAdded", date(600000000.0 + i * 86400)},
        }));
    }
    return dict({{"version", integer(1)},
                 {"songs", array(std::move(songs))},
                 {"shuffle", {false}},
                 {"blob", {KeyedValue::Data{1, 2, 3}}}});
}

// A list written element by element gives the very bytes of the whole tree, whether or not its
// elements share texts with the rest and whatever reference width the count calls for.
TEST(BinaryPlistTest, DeferredListsWriteTheSameBytesAsTheWholeTree)
{
    // Counts from 0 to 300; the larger ones make enough objects that references may need a wider
    // size.
    for (int count : {0, 3, 40, 60, 300}) {
        const auto element = [](std::size_t i) {
            // Names repeat every seven elements, and "Song 1" and "name" also appear outside the
            // list, as a value and as a key, so texts must be shared across the list and the
            // outline.
            return dict({{"name", str("Song " + std::to_string(i % 7))}, {"index", integer(std::int64_t(i))}});
        };
        KeyedValue::Array elements;
        for (int i = 0; i < count; ++i) {
            elements.push_back(element(std::size_t(i)));
        }
        const KeyedValue whole =
            dict({{"first", str("Song 1")}, {"songs", array(std::move(elements))}, {"last", str("name")}});
        // outline holds an empty array where the list goes; the Deferred entry names that very
        // array by pointer, gives the count and builds each element on demand.
        const KeyedValue outline = dict({{"first", str("Song 1")}, {"songs", array({})}, {"last", str("name")}});
        const BinaryPlist::Deferred deferred[] = {{&outline.at("songs"), std::size_t(count), element}};
        // The bytes must match exactly, not just read back equal.
        EXPECT_EQ(BinaryPlist::write(outline, deferred), BinaryPlist::write(whole)) << count;
    }
}

// The bytes of `records` repeated to `count`, written as one deferred list straight through the
// encoder, and written from their trees.
template <class T> std::pair<Bytes, Bytes> encoderAndTreeBytes(const std::vector<T>& records, std::size_t count)
{
    const KeyedValue outline = dict({{"records", array({})}, {"title", str("Song 1")}});
    // Records repeat by index modulo their number, so a count of 5000 reuses the 13 tracks or 12
    // collections over and over.
    const auto element = [&](std::size_t i) { return records[i % records.size()].encode(); };
    // write encodes record i straight into the Encoder without a tree; element still gives the
    // tree form.
    const auto write = [&](BinaryPlist::Encoder& out, std::size_t i) {
        return records[i % records.size()].encode(out);
    };
    // direct carries both functions and trees only element, so the two writes differ only in how
    // each record is written.
    const BinaryPlist::Deferred direct[] = {{&outline.at("records"), count, element, write}};
    const BinaryPlist::Deferred trees[] = {{&outline.at("records"), count, element}};
    return {BinaryPlist::write(outline, direct), BinaryPlist::write(outline, trees)};
}

// Records written straight through the encoder give the very bytes of their trees: every ref kind, a
// URL with a base, artwork with and without colours, missing optional fields, both flags and texts
// beyond ASCII, in one range and in ranges on several threads.
TEST(BinaryPlistTest, RecordsWrittenThroughTheEncoderGiveTheBytesOfTheirTrees)
{
    std::vector<Track> songs;
    for (int i = 0; i < 12; ++i) {
        songs.push_back(test::sampleTrack(i));
    }
    const Url base = *Url::parse("https://media.example/library/");
    // This track adds a URL parsed against a base, artwork with two colour values, an empty text
    // and negative numbers.
    songs.push_back(Track(ItemRef::local(*Url::parse("songs/one.m4a", base)), "Çà", "", "Album", 0,
                          ArtworkRef("https://is3.example/{w}x{h}.png", 0x102030, 0x405060), -3, -1.5));
    std::vector<Collection> collections;
    // Four collections of each of the three kinds.
    for (const ItemKind kind : {ItemKind::album, ItemKind::playlist, ItemKind::station}) {
        for (int i = 0; i < 4; ++i) {
            collections.push_back(test::sampleCollection(i, kind));
        }
    }
    // 13 is written in one range; 5000 is long enough for ranges on several threads.
    for (const std::size_t count : {std::size_t{13}, std::size_t{5000}}) {
        const auto [songsDirect, songsTree] = encoderAndTreeBytes(songs, count);
        EXPECT_EQ(songsDirect, songsTree) << count;
        const auto [collectionsDirect, collectionsTree] = encoderAndTreeBytes(collections, count);
        EXPECT_EQ(collectionsDirect, collectionsTree) << count;
    }
}

// Randomly damaged copies of a valid file.
std::vector<Bytes> damagedCopies(const Bytes& valid, int count)
{
    // The fixed seed repeats the same damage every run.
    std::mt19937 random(20261214);
    std::vector<Bytes> copies;
    for (int iteration = 0; iteration < count; ++iteration) {
        Bytes bytes = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const auto choice = random() % 10;
            if (choice == 0) {
                // One choice in ten truncates, possibly to nothing, which ends the edits for that
                // copy.
                bytes.resize(random() % bytes.size());
            } else {
                // Aim a third of the damage at the trailer and offset table, where sizes and positions live.
                const std::size_t tail = std::min<std::size_t>(bytes.size(), 32 + 2 * 400);
                // Choices 1 to 3 aim at the last 832 bytes at most, the rest anywhere.
                const std::size_t at = choice < 4 ? bytes.size() - 1 - random() % tail : random() % bytes.size();
                // Even choices write a random byte, odd ones flip a single bit.
                bytes[at] = choice % 2 == 0 ? static_cast<std::uint8_t>(random()) : bytes[at] ^ (1u << (random() % 8));
            }
        }
        copies.push_back(std::move(bytes));
    }
    return copies;
}

// Damaged copies of a valid file must each give a value or an Error: never a crash, a hang or another exception.
TEST(BinaryPlistTest, SurvivesRandomDamage)
{
    int refused = 0;
    for (const Bytes& bytes : damagedCopies(BinaryPlist::write(snapshotLike()), 5000)) {
        try {
            // Anything thrown other than BinaryPlist::Error fails the test.
            BinaryPlist::read(bytes);
        } catch (const BinaryPlist::Error&) {
            ++refused;
        }
    }
    // The threshold only shows damage is detected; copies that still decode pass.
    EXPECT_GT(refused, 1000);
}

// Reading in place the way a record decoder does: a damaged file gives values, an Error or a
// DecodingError, and nothing is read outside the bytes.
TEST(BinaryPlistTest, NodesSurviveRandomDamage)
{
    int refused = 0;
    for (const Bytes& bytes : damagedCopies(BinaryPlist::write(snapshotLike()), 5000)) {
        try {
            // The Document is built inside the try, so errors while opening count like errors
            // while walking.
            const BinaryPlist::Document document(bytes);
            const BinaryPlist::Node root = document.root();
            root.at("version").asInteger();
            for (const BinaryPlist::Node& song : root.at("songs").asArray()) {
                song.at("ref").at("library").at("_0").at("raw").asString();
                song.at("title").asString();
                song.at("duration").asReal();
                // find tests false for a missing key, so a copy that lost dateAdded walks on
                // instead of throwing.
                if (const auto added = song.find("dateAdded")) {
                    added->asDate();
                }
            }
            root.at("shuffle").asBool();
        } catch (const BinaryPlist::Error&) {
            ++refused;
        } catch (const DecodingError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 1000);
}

TEST(BinaryPlistTest, NodesReadWhatTheTreeHolds)
{
    const Bytes bytes = BinaryPlist::write(everyKind());
    const BinaryPlist::Document document(bytes);
    const BinaryPlist::Node root = document.root();
    const KeyedValue tree = everyKind();

    const auto integers = root.at("integers").asArray();
    ASSERT_EQ(integers.size(), tree.at("integers").asArray().size());
    for (std::size_t i = 0; i < integers.size(); ++i) {
        EXPECT_EQ(integers[i].asInteger(), tree.at("integers").asArray()[i].asInteger());
    }
    // Index 2 of "integers" is 256.
    EXPECT_EQ(integers[2].asReal(), 256.0); // an integer reads as a real too
    EXPECT_EQ(root.at("reals").asArray()[0].asReal(), 0.5);
    EXPECT_EQ(root.at("dates").asArray()[1].asDate(), -978307200.25);
    EXPECT_TRUE(root.at("flags").asArray()[0].asBool());
    const auto strings = root.at("strings").asArray();
    std::string scratch;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(strings[i].asString(), tree.at("strings").asArray()[i].asString());
        // The same buffer is reused for every string; each result must still match.
        EXPECT_EQ(strings[i].asText(scratch), tree.at("strings").asArray()[i].asString());
    }
    EXPECT_EQ(root.at("nested").at("Étude").asString(), "é"); // a key stored in UTF-16
    // Lookup is exact: the key without its accent is absent.
    EXPECT_FALSE(root.at("nested").find("Etude"));
    EXPECT_TRUE(root.at("nested").at("list").asArray().empty());

    // Wrong keys and wrong kinds are decoding faults, raised as DecodingError.
    EXPECT_THROW(root.at("missing"), DecodingError);
    EXPECT_THROW(root.at("reals").asString(), DecodingError);
    EXPECT_THROW(root.at("reals").asText(scratch), DecodingError);
    EXPECT_THROW(root.at("strings").find("x"), DecodingError);
    EXPECT_THROW(root.at("null").asArray(), DecodingError);
}

// A dictionary that names itself as a member must end in an Error, however a decoder follows it.
TEST(BinaryPlistTest, NodesStopAtTheDepthLimit)
{
    const Bytes bytes = craft({{0xD2, 0x01, 0x02, 0x03, 0x00},
                               {0x58, 'r', 'e', 'l', 'a', 't', 'i', 'v', 'e'},
                               {0x54, 'b', 'a', 's', 'e'},
                               {0x59, 'f', 'i', 'l', 'e', ':', '/', '/', '/', 'a'}});
    // Reading the whole tree must refuse the cycle too.
    EXPECT_THROW(BinaryPlist::read(bytes), BinaryPlist::Error);
    const BinaryPlist::Document document(bytes);
    // follow recurses through "base" without end, so only the depth limit's Error lets the call
    // return.
    std::function<int(const BinaryPlist::Node&)> follow = [&](const BinaryPlist::Node& node) {
        node.at("relative").asString();
        return 1 + follow(node.at("base"));
    };
    EXPECT_THROW(follow(document.root()), BinaryPlist::Error);
}

// An array element's text, for decodeEach.
struct DecodedText {
    std::string text;
    static DecodedText decode(const BinaryPlist::Node& node) { return {node.asString()}; }
};

// Lists "a" and "b" of 2048 elements, each naming the one stored text of `length` letters. Long
// enough to be decoded in two ranges; a text named again is decoded again, so the lists decode to
// far more than the file holds.
Bytes listsOfOneText(std::size_t length)
{
    // The 2048 texts are equal, so the file stores one text object and each element refers to it.
    const KeyedValue::Array list(2048, str(std::string(length, 'x')));
    return BinaryPlist::write(dict({{"a", array(list)}, {"b", array(list)}}));
}

// A document may decode to at most 16 bytes of text per byte of file, and 1 MiB: about 382
// letters make a list 0.7 of that, 826 letters 1.5 of it. The ranges of a long list each get a
// share of what is left, and what they spend is gone for the rest of the document.
TEST(BinaryPlistTest, LongListsDecodedInRangesSpendTheDocumentsBudget)
{
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core decodes a long list in one range";
    }
    const auto decode = [](const Bytes& bytes, std::initializer_list<const char*> lists) {
        // One Document serves every list named, so what "a" spends is gone when "b" is decoded.
        const BinaryPlist::Document document(bytes);
        for (const char* list : lists) {
            document.root().at(list).decodeEach<DecodedText>(2048);
        }
    };
    // One list of 382 letters is 382 × 2048 = 782,336 bytes, under the 1,048,576 of 1 MiB; two
    // lists, 1,564,672, are over it; one list of 826 letters, 1,691,648, is over it alone.
    const Bytes fitting = listsOfOneText(382);
    EXPECT_NO_THROW(decode(fitting, {"a"}));
    EXPECT_THROW(decode(fitting, {"a", "b"}), BinaryPlist::Error);
    EXPECT_THROW(decode(listsOfOneText(826), {"a"}), BinaryPlist::Error);
}

bool hasPlistutil()
{
    // Exit status 0 only when the shell finds plistutil.
    return std::system("command -v plistutil >/dev/null 2>&1") == 0;
}

void convert(const std::filesystem::path& in, const std::filesystem::path& out, const char* format)
{
    // A nonzero exit fails the test; being in a helper, the ASSERT returns only from convert.
    const std::string command =
        "plistutil -i '" + in.string() + "' -o '" + out.string() + "' -f " + format + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

Bytes load(const std::filesystem::path& path)
{
    // An unopened file gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void save(const std::filesystem::path& path, const Bytes& bytes)
{
    // The stream closes at the end of the statement, before the tool reads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Whole-second dates after 2001 and no NaN: the forms the installed libplist carries exactly.
KeyedValue portable()
{
    KeyedValue tree = snapshotLike();
    // Integers on both sides of the one-byte, 32-bit and 64-bit limits.
    tree.set("integers", array({integer(-5), integer(255), integer(70000), integer(4294967296),
                                integer(std::numeric_limits<std::int64_t>::min())}));
    tree.set("reals", array({real(0.5), real(1234.5678), real(-1e-300)}));
    // Text beyond ASCII, text XML must escape, and the empty text.
    tree.set("texts", array({str("ＭＯＯＮ 🎵"), str("a & b <c>"), str("")}));
    tree.set("flags", array({{true}, {false}}));
    KeyedValue::Array many;
    for (int i = 0; i < 300; ++i) {
        many.push_back(integer(i * 7));
    }
    tree.set("many", array(std::move(many)));
    return tree;
}

TEST(BinaryPlistTest, PlistutilReadsWhatWeWrite)
{
    if (!hasPlistutil()) {
        GTEST_SKIP() << "plistutil is not installed";
    }
    test::TempDir dir;
    const KeyedValue tree = portable();
    save(dir.path() / "ours.plist", BinaryPlist::write(tree));
    convert(dir.path() / "ours.plist", dir.path() / "theirs.xml", "xml");
    const Bytes xmlBytes = load(dir.path() / "theirs.xml");
    const std::string xml(xmlBytes.begin(), xmlBytes.end());
    // Substring checks; only the tabs and newlines in the first and last tie them to plistutil's
    // layout.
    for (const char* expected :
         {"<key>version</key>\n\t<integer>1</integer>", "<integer>-5</integer>", "<integer>4294967296</integer>",
          "<integer>-9223372036854775808</integer>", "<real>0.5</real>", "<string>ＭＯＯＮ 🎵</string>",
          "<string>a &amp; b &lt;c&gt;</string>", "<date>2020-01-06T10:40:00Z</date>", "<string>Café 0</string>",
          "<false/>", "<true/>", "<data>\n\tAQID\n\t</data>"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
    }
    // The round trip through XML must give back the whole tree.
    convert(dir.path() / "theirs.xml", dir.path() / "theirs.plist", "bin");
    EXPECT_EQ(BinaryPlist::read(load(dir.path() / "theirs.plist")), tree);
}

// A library long enough to be written in ranges on several threads: plistutil reads every object of
// it, and what it writes back from it reads as the same snapshot.
TEST(BinaryPlistTest, PlistutilReadsALargeSnapshot)
{
    if (!hasPlistutil()) {
        GTEST_SKIP() << "plistutil is not installed";
    }
    test::TempDir dir;
    const Snapshot snapshot = test::sampleSnapshot(20000);
    const Bytes ours = SnapshotStore::encode(snapshot);
    save(dir.path() / "ours.plist", ours);
    convert(dir.path() / "ours.plist", dir.path() / "theirs.plist", "bin");
    const Bytes theirs = load(dir.path() / "theirs.plist");
    // Trees are compared, not bytes, since plistutil lays the file out its own way.
    EXPECT_EQ(BinaryPlist::read(theirs), BinaryPlist::read(ours));
    // The rewritten file must also decode to the same Snapshot through SnapshotStore::read.
    EXPECT_EQ(SnapshotStore::read(dir.path() / "theirs.plist", snapshot.account, snapshot.savedAt), snapshot);
}

TEST(BinaryPlistTest, WeReadWhatPlistutilWrites)
{
    if (!hasPlistutil()) {
        GTEST_SKIP() << "plistutil is not installed";
    }
    test::TempDir dir;
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>added</key><date>2020-05-06T07:08:09Z</date>
  <key>small</key><integer>-5</integer>
  <key>big</key><integer>4294967296</integer>
  <key>half</key><real>0.5</real>
  <key>precise</key><real>1234.5678</real>
  <key>title</key><string>Café 🎵</string>
  <key>editable</key><true/>
  <key>blob</key><data>AAEC</data>
  <key>list</key><array><integer>1</integer><string>x</string><dict/></array>
</dict>
</plist>
)";
    save(dir.path() / "in.xml", Bytes(xml.begin(), xml.end()));
    convert(dir.path() / "in.xml", dir.path() / "out.plist", "bin");
    // The expected tree spells out each XML element as the KeyedValue the reader must give.
    const KeyedValue expected = dict({
        {"added", date(610441689)},
        {"small", integer(-5)},
        {"big", integer(4294967296)},
        {"half", real(0.5)},
        {"precise", real(1234.5678)},
        {"title", str("Café 🎵")},
        {"editable", {true}},
        {"blob", {KeyedValue::Data{0, 1, 2}}},
        {"list", array({integer(1), str("x"), dict({})})},
    });
    EXPECT_EQ(BinaryPlist::read(load(dir.path() / "out.plist")), expected);
}

} // namespace
} // namespace qf
