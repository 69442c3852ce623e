#include "core/BinaryPlist.h"

#include "core/tests/BinaryPlistSamples.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace qf {
namespace {

using namespace test;

Bytes patched(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

Bytes cutShort(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

TEST(BinaryPlistReaderTest, ReadsFormsThatOtherWritersUse)
{
    // Four-byte reals, sixteen-byte integers and counts written as integers even when short.
    EXPECT_EQ(BinaryPlist::read(craft({{0x22, 0x3F, 0xC0, 0x00, 0x00}})), real(1.5));
    Bytes wide{0x14};
    wide.insert(wide.end(), 8, 0xFF);
    wide.insert(wide.end(), 8, 0xFF);
    EXPECT_EQ(BinaryPlist::read(craft({wide})), integer(-1));
    EXPECT_EQ(BinaryPlist::read(craft({{0x5F, 0x10, 0x02, 'h', 'i'}})), str("hi"));
    EXPECT_EQ(BinaryPlist::read(craft({{0x62, 0xD8, 0x3C, 0xDF, 0xB5}})), str("🎵"));
    // A text shared by two places is read into both.
    EXPECT_EQ(BinaryPlist::read(craft({{0xA2, 0x01, 0x01}, {0x51, 'x'}})), array({str("x"), str("x")}));
}

TEST(BinaryPlistReaderTest, RefusesDamagedFilesWithAnError)
{
    Bytes hugeInt{0x14};
    hugeInt.insert(hugeInt.end(), 16, 0x7F);
    Bytes deepChain;
    std::vector<Bytes> chain;
    for (int i = 0; i < 400; ++i) {
        chain.push_back({0xA1, static_cast<std::uint8_t>((i + 1) >> 8), static_cast<std::uint8_t>(i + 1)});
    }
    chain.push_back({0x00});
    // Each array holds the next one twice: 2^60 values if shared containers were expanded without limit.
    std::vector<Bytes> bomb;
    for (int i = 0; i < 60; ++i) {
        bomb.push_back({0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
    }
    bomb.push_back({0x09});

    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"not a property list", Bytes(64, 'x')},
        {"other format version",
         [] {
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
TEST(BinaryPlistReaderTest, ReadsUpToEachBoundAndNotOneFurther)
{
    // Nine one-byte objects then `last`: the offset table's first byte reads as reference 8.
    const auto afterNine = [](const Bytes& filler, const Bytes& last) {
        std::vector<Bytes> objects(9, filler);
        objects.push_back(last);
        return craft(objects, [](Trailer& t) { t.top = 9; });
    };
    const auto counting = [](std::uint64_t objectCount) {
        return [objectCount](Trailer& t) { t.objectCount = objectCount; };
    };

    EXPECT_EQ(BinaryPlist::read(craft({{0xA1, 0x01}, {0x09}}, counting(2))), array({{true}}));
    EXPECT_EQ(BinaryPlist::read(craft({{0x09}, {0x08}}, [](Trailer& t) { t.top = 1; })), KeyedValue(false));
    EXPECT_EQ(BinaryPlist::read(craft({{0x62, 0x00, 'A', 0x00, 'B'}})), str("AB"));
    EXPECT_EQ(BinaryPlist::read(afterNine({0x09}, {0xA2, 0x00, 0x08})), array({{true}, {true}}));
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

    // Arrays each holding the next, down to a value at the given depth.
    const auto nested = [](int depth) {
        std::vector<Bytes> chain;
        for (int i = 0; i < depth; ++i) {
            chain.push_back({0xA1, static_cast<std::uint8_t>((i + 1) >> 8), static_cast<std::uint8_t>(i + 1)});
        }
        chain.push_back({0x09});
        return craft(chain, [](Trailer& t) {
            t.offsetSize = 2;
            t.refSize = 2;
        });
    };
    const auto walkDown = [](BinaryPlist::Node node, int depth) {
        for (int i = 0; i < depth; ++i) {
            node = node.asArray().front();
        }
        node.asBool();
    };
    const Bytes deepest = nested(BinaryPlist::maxDepth);
    EXPECT_NO_THROW(BinaryPlist::read(deepest));
    EXPECT_NO_THROW(walkDown(BinaryPlist::Document(deepest).root(), BinaryPlist::maxDepth));
    const Bytes tooDeep = nested(BinaryPlist::maxDepth + 1);
    EXPECT_THROW(BinaryPlist::read(tooDeep), BinaryPlist::Error);
    EXPECT_THROW(walkDown(BinaryPlist::Document(tooDeep).root(), BinaryPlist::maxDepth + 1), BinaryPlist::Error);
}

// Damaged copies of a valid file must each give a value or an Error: never a crash, a hang or another exception.
TEST(BinaryPlistReaderTest, SurvivesRandomDamage)
{
    int refused = 0;
    for (const Bytes& bytes : damagedCopies(BinaryPlist::write(snapshotLike()), 5000)) {
        try {
            BinaryPlist::read(bytes);
        } catch (const BinaryPlist::Error&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 1000);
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
    const KeyedValue::Array list(2048, str(std::string(length, 'x')));
    return BinaryPlist::write(dict({{"a", array(list)}, {"b", array(list)}}));
}

// A document may decode to at most 16 bytes of text per byte of file, and 1 MiB: about 382
// letters make a list 0.7 of that, 826 letters 1.5 of it. The ranges of a long list each get a
// share of what is left, and what they spend is gone for the rest of the document.
TEST(BinaryPlistReaderTest, LongListsDecodedInRangesSpendTheDocumentsBudget)
{
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core decodes a long list in one range";
    }
    const auto decode = [](const Bytes& bytes, std::initializer_list<const char*> lists) {
        const BinaryPlist::Document document(bytes);
        for (const char* list : lists) {
            document.root().at(list).decodeEach<DecodedText>(2048);
        }
    };
    const Bytes fitting = listsOfOneText(382);
    EXPECT_NO_THROW(decode(fitting, {"a"}));
    EXPECT_THROW(decode(fitting, {"a", "b"}), BinaryPlist::Error);
    EXPECT_THROW(decode(listsOfOneText(826), {"a"}), BinaryPlist::Error);
}

} // namespace
} // namespace qf
