/*
 * Reads binary property lists in place through Document and Node instead of building a whole tree.
 * A Document is built over the bytes, root() gives the top Node, and at, find, asArray and the
 * typed as… calls walk and convert values only when asked. Files come from BinaryPlist::write or
 * craft in the shared samples. What the nodes give is then compared with the tree the file came
 * from, or the test expects BinaryPlist::Error or DecodingError. A wrong key or a wrong kind of
 * value is expected to raise DecodingError, and a self-naming dictionary is expected to end in
 * BinaryPlist::Error.
 */
#include "core/BinaryPlist.h"

#include "core/DecodingError.h"

#include "core/tests/BinaryPlistSamples.h"

#include <gtest/gtest.h>

#include <functional>

namespace qf {
namespace {

using namespace test;

// Reading in place the way a record decoder does: a damaged file gives values, an Error or a
// DecodingError, and nothing is read outside the bytes.
TEST(BinaryPlistDocumentTest, NodesSurviveRandomDamage)
{
    int refused = 0;
    // damagedCopies uses a fixed seed, so the same 5000 copies are walked on every run and a
    // failure repeats.
    for (const Bytes& bytes : damagedCopies(BinaryPlist::write(snapshotLike()), 5000)) {
        try {
            // Building the Document is inside the try with the walk, so an Error or DecodingError
            // raised while opening the damaged bytes is counted like one raised while walking.
            const BinaryPlist::Document document(bytes);
            const BinaryPlist::Node root = document.root();
            // Each result is discarded; the calls are made only for the kind and bounds checks
            // they perform.
            root.at("version").asInteger();
            for (const BinaryPlist::Node& song : root.at("songs").asArray()) {
                // The chain of at calls goes down the four nested dictionaries that snapshotLike
                // builds under each song's "ref" before reading the text.
                song.at("ref").at("library").at("_0").at("raw").asString();
                song.at("title").asString();
                song.at("duration").asReal();
                // find gives a result that tests false for an absent key where at would throw, so
                // a copy whose damage lost dateAdded still walks on.
                if (const auto added = song.find("dateAdded")) {
                    added->asDate();
                }
            }
            root.at("shuffle").asBool();
        } catch (const BinaryPlist::Error&) {
            // Any exception of another type escapes both handlers and fails the test.
            ++refused;
        } catch (const DecodingError&) {
            ++refused;
        }
    }
    // More than 1000 of 5000 refused only shows damage is being detected; copies that still decode
    // are allowed.
    EXPECT_GT(refused, 1000);
}

TEST(BinaryPlistDocumentTest, NodesReadWhatTheTreeHolds)
{
    // The file and the tree it is checked against come from two separate everyKind calls, which
    // build equal trees.
    const Bytes bytes = BinaryPlist::write(everyKind());
    const BinaryPlist::Document document(bytes);
    const BinaryPlist::Node root = document.root();
    const KeyedValue tree = everyKind();

    // asArray gives a sized, indexable sequence of Nodes, compared element by element with the
    // tree's Array.
    const auto integers = root.at("integers").asArray();
    ASSERT_EQ(integers.size(), tree.at("integers").asArray().size());
    for (std::size_t i = 0; i < integers.size(); ++i) {
        EXPECT_EQ(integers[i].asInteger(), tree.at("integers").asArray()[i].asInteger());
    }
    EXPECT_EQ(integers[2].asReal(), 256.0); // an integer reads as a real too
    EXPECT_EQ(root.at("reals").asArray()[0].asReal(), 0.5);
    // Index 1 of "dates" is a negative value with a fraction, so the sign and the fraction must
    // both survive.
    EXPECT_EQ(root.at("dates").asArray()[1].asDate(), -978307200.25);
    EXPECT_TRUE(root.at("flags").asArray()[0].asBool());
    const auto strings = root.at("strings").asArray();
    // One buffer is handed to asText for every string in turn; each result must still equal the
    // tree's text, whatever the buffer held from the string before.
    std::string scratch;
    // The strings include the empty text, texts beyond ASCII and one with an embedded NUL byte,
    // each read by both asString and asText.
    for (std::size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(strings[i].asString(), tree.at("strings").asArray()[i].asString());
        EXPECT_EQ(strings[i].asText(scratch), tree.at("strings").asArray()[i].asString());
    }
    EXPECT_EQ(root.at("nested").at("Étude").asString(), "é"); // a key stored in UTF-16
    // Key lookup compares the exact text: the same word without its accent is not found.
    EXPECT_FALSE(root.at("nested").find("Etude"));
    // An empty array gives an empty sequence, not an error.
    EXPECT_TRUE(root.at("nested").at("list").asArray().empty());

    // A missing key, a real read as text, a key looked up in an array and a null read as an array
    // are all decoding faults: DecodingError, not BinaryPlist::Error.
    EXPECT_THROW(root.at("missing"), DecodingError);
    EXPECT_THROW(root.at("reals").asString(), DecodingError);
    EXPECT_THROW(root.at("reals").asText(scratch), DecodingError);
    EXPECT_THROW(root.at("strings").find("x"), DecodingError);
    EXPECT_THROW(root.at("null").asArray(), DecodingError);
}

// A dictionary that names itself as a member must end in an Error, however a decoder follows it.
TEST(BinaryPlistDocumentTest, NodesStopAtTheDepthLimit)
{
    const Bytes bytes = craft({{0xD2, 0x01, 0x02, 0x03, 0x00},
                               {0x58, 'r', 'e', 'l', 'a', 't', 'i', 'v', 'e'},
                               {0x54, 'b', 'a', 's', 'e'},
                               {0x59, 'f', 'i', 'l', 'e', ':', '/', '/', '/', 'a'}});
    // Reading the whole tree at once must refuse the cycle too.
    EXPECT_THROW(BinaryPlist::read(bytes), BinaryPlist::Error);
    const BinaryPlist::Document document(bytes);
    // follow has no stop of its own: each level reads "relative" and descends to "base", so the
    // call can only end through the Error the Node depth limit raises.
    std::function<int(const BinaryPlist::Node&)> follow = [&](const BinaryPlist::Node& node) {
        node.at("relative").asString();
        return 1 + follow(node.at("base"));
    };
    EXPECT_THROW(follow(document.root()), BinaryPlist::Error);
}

} // namespace
} // namespace qf
