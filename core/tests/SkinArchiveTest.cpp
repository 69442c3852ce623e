/*
 * Tests SkinArchive, a reader for ZIP archives held in memory. The archives are built by TestZip
 * and then patched byte by byte to break single fields. Opening parses the end record and the
 * central directory into entries and throws a SkinArchive::Failure whose Kind names the problem.
 * read decodes one stored or DEFLATE entry, checking its flags, sizes, local header and a decode
 * budget shared by all reads on the archive. The helpers turn a thrown Failure into an optional,
 * so each case compares kind and entry name in one expectation.
 */
#include "core/SkinArchive.h"
#include "core/tests/TestZip.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::Bytes;
using test::bytesOf;
using test::TestZip;
using Kind = SkinArchive::Failure::Kind;

// Only SkinArchive::Failure is caught; any other exception escapes and fails the test, and a
// normal return gives an empty optional.
std::optional<SkinArchive::Failure> failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SkinArchive::Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

std::optional<SkinArchive::Failure> openFailure(const Bytes& bytes)
{
    // Constructing the archive parses its directory, so this captures the failures found at open
    // time.
    return failureOf([&] { SkinArchive archive(bytes); });
}

std::optional<SkinArchive::Failure> readFailure(const Bytes& bytes, std::size_t index = 0)
{
    SkinArchive archive(bytes);
    // Opening must succeed here; only the read is wrapped, so any failure captured comes from
    // read.
    return failureOf([&] { archive.read(archive.entries().at(index)); });
}

std::int64_t endRecordOffset(const Bytes& bytes)
{
    // Without an archive comment, the end record is its fixed 22 bytes at the very end of the
    // file.
    return static_cast<std::int64_t>(bytes.size()) - 22;
}

// ZIP fields are little-endian, so the low byte is written first.
void patch16(Bytes& bytes, std::int64_t offset, std::uint16_t value)
{
    bytes[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
    bytes[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Written as two little-endian halves, low half first.
void patch32(Bytes& bytes, std::int64_t offset, std::uint32_t value)
{
    patch16(bytes, offset, value & 0xFFFF);
    patch16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Entries keep central-directory order. The first local header sits at offset 0, method 0 is
// stored and method 8 is DEFLATE. The 5000 repeated bytes deflate to less than their size.
TEST(SkinArchiveTest, ReadsStoredAndDeflatedEntriesInDirectoryOrder)
{
    const Bytes text = bytesOf("0,0,0\n24,33,41\n");
    const Bytes pixels(5000, 7);
    const auto bytes = TestZip().stored("Skin/viscolor.txt", text).deflated("Skin/Main.BMP", pixels).bytes();

    SkinArchive archive(bytes);

    ASSERT_EQ(archive.entries().size(), 2u);
    const auto& first = archive.entries()[0];
    EXPECT_EQ(first.name, "Skin/viscolor.txt");
    EXPECT_EQ(first.method, 0);
    EXPECT_EQ(first.size, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(first.headerOffset, 0);
    const auto& second = archive.entries()[1];
    EXPECT_EQ(second.method, 8);
    EXPECT_EQ(second.size, 5000);
    EXPECT_LT(second.compressedSize, 5000);
    EXPECT_EQ(archive.read(first), text);
    EXPECT_EQ(archive.read(second), pixels);
}

// fileName takes the part after the last slash or backslash and lowercases it. A name ending in
// either separator is a directory that keeps its last non-empty part, and a name made only of
// separators has no file name.
TEST(SkinArchiveTest, NamesGiveFileNamesAndDirectoryFlags)
{
    struct Case {
        std::string name;
        std::string fileName;
        bool isDirectory;
    };
    const std::vector<Case> cases{
        {"Skins\\Cool/Main.BMP", "main.bmp", false},
        {"data/", "data", true},
        {"data\\", "data", true},
        {"//\\", "", true},
        {"", "", false},
        {"ÄRGER/NUMS_EX.BMP", "nums_ex.bmp", false},
    };
    TestZip zip;
    for (const auto& c : cases) {
        // Empty stored entries are enough, since only the names are under test.
        zip.stored(c.name, {});
    }
    SkinArchive archive(zip.bytes());
    ASSERT_EQ(archive.entries().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(archive.entries()[i].fileName(), cases[i].fileName) << cases[i].name;
        EXPECT_EQ(archive.entries()[i].isDirectory(), cases[i].isDirectory) << cases[i].name;
    }
}

// The lone 0xFF byte is not valid UTF-8 and becomes U+FFFD, which is encoded as EF BF BD.
TEST(SkinArchiveTest, InvalidUtf8InNamesBecomesReplacementCharacters)
{
    SkinArchive archive(TestZip()
                            .stored("a\xff"
                                    "b.bmp",
                                    {})
                            .bytes());
    EXPECT_EQ(archive.entries()[0].name, "a\xEF\xBF\xBD"
                                         "b.bmp");
}

// 21 bytes is one short of the smallest end record, and 100000 bytes of 0x50 hold no end-record
// signature. A comment of 65535 bytes, the most its 16-bit length field allows, still lets the
// record be found.
TEST(SkinArchiveTest, FindsTheEndRecordOnlyNearTheEnd)
{
    EXPECT_EQ(openFailure(Bytes(21, 0)), SkinArchive::Failure(Kind::notAnArchive));
    EXPECT_EQ(openFailure(Bytes(100000, 0x50)), SkinArchive::Failure(Kind::notAnArchive));

    const auto withLongestComment = TestZip().stored("a.txt", bytesOf("x")).bytes(std::string(65535, 'c'));
    EXPECT_EQ(SkinArchive(withLongestComment).entries().size(), 1u);

    // An end record pushed one byte further from the end than a comment can reach is not found.
    auto tooFar = TestZip().stored("a.txt", bytesOf("x")).bytes(std::string(65535, 'c'));
    tooFar.push_back('c');
    EXPECT_EQ(openFailure(tooFar), SkinArchive::Failure(Kind::notAnArchive));
}

TEST(SkinArchiveTest, TakesTheEndRecordSignatureAtTheHighestOffset)
{
    // The comment holds a second, empty end record; being nearer the end, it wins.
    Bytes fake;
    // 0x06054b50 is the ZIP end-of-central-directory signature; the zero-filled rest of the record
    // declares no entries.
    TestZip::put32(fake, 0x06054b50);
    fake.resize(22, 0);
    const auto bytes = TestZip().stored("a.txt", bytesOf("x")).bytes(std::string(fake.begin(), fake.end()));
    EXPECT_TRUE(SkinArchive(bytes).entries().empty());
}

TEST(SkinArchiveTest, OpensAnArchiveWithoutEntries)
{
    SkinArchive archive(TestZip().bytes());
    EXPECT_TRUE(archive.entries().empty());
}

TEST(SkinArchiveTest, RejectsDirectoriesThatDoNotMatchTheEndRecord)
{
    // One record announced more than written: the end record's signature stands where it should be.
    auto oneTooMany = TestZip().stored("a.txt", bytesOf("x")).bytes();
    // Offset 10 of the end record is the total entry count, raised here from 1 to 2.
    patch16(oneTooMany, endRecordOffset(oneTooMany) + 10, 2);
    EXPECT_EQ(openFailure(oneTooMany), SkinArchive::Failure(Kind::notAnArchive));

    auto pastTheEnd = TestZip().bytes();
    // In an empty archive the end record starts at 0. An entry count of 1 and a directory offset
    // of 20 leave only 2 bytes for a 46-byte directory record.
    patch16(pastTheEnd, 10, 1);
    patch32(pastTheEnd, 16, static_cast<std::uint32_t>(pastTheEnd.size() - 2));
    EXPECT_EQ(openFailure(pastTheEnd), SkinArchive::Failure(Kind::truncated));

    auto hugeOffset = TestZip().stored("a.txt", bytesOf("x")).bytes();
    // Offset 16 holds the directory's start, and 0xFFFFFFFF points far past the file.
    patch32(hugeOffset, endRecordOffset(hugeOffset) + 16, 0xFFFFFFFF);
    EXPECT_EQ(openFailure(hugeOffset), SkinArchive::Failure(Kind::truncated));

    // A name length that runs past the file.
    auto longName = TestZip().stored("a.txt", bytesOf("x")).bytes();
    // Stepping back over the 22-byte end record, the 46-byte fixed directory record and the 5-byte
    // name "a.txt" reaches the directory record's start; offset 28 in that record is the name
    // length.
    const auto directory = static_cast<std::int64_t>(longName.size()) - 22 - 46 - 5;
    patch16(longName, directory + 28, 0xFFFF);
    EXPECT_EQ(openFailure(longName), SkinArchive::Failure(Kind::truncated));
}

// Checks run in a fixed order: the encrypted flag comes before the method, and a data range past
// the end is reported before the method, as truncated and without an entry name. A stored entry
// whose two sizes differ, a ZIP64 marker and a size over the cap all report tooLarge.
TEST(SkinArchiveTest, ReadFailuresNameTheEntryAndFollowTheCheckOrder)
{
    const Bytes data = bytesOf("hello");
    const auto entry = [&](std::uint16_t method, std::uint16_t flags, std::uint32_t compressed, std::uint32_t size) {
        return TestZip::Entry{"dir/A.bmp", data, method, flags, compressed, size};
    };
    struct Case {
        const char* what;
        TestZip::Entry entry;
        SkinArchive::Failure failure;
    };
    // Each entry is built from method, flags, compressed size and size; 0x4000001 is one byte over
    // the cap.
    const std::vector<Case> cases{
        {"encrypted wins over an unsupported method", entry(12, 1, 5, 5),
         SkinArchive::Failure(Kind::encrypted, "dir/A.bmp")},
        {"unsupported method", entry(12, 0, 5, 5), SkinArchive::Failure(Kind::unsupported, "dir/A.bmp")},
        {"stored sizes differ though the range is readable", entry(0, 0, 5, 4),
         SkinArchive::Failure(Kind::tooLarge, "dir/A.bmp")},
        {"ZIP64 marker", entry(8, 0, 0xFFFFFFFF, 5), SkinArchive::Failure(Kind::tooLarge, "dir/A.bmp")},
        {"over the size cap", entry(8, 0, 5, 0x4000001), SkinArchive::Failure(Kind::tooLarge, "dir/A.bmp")},
        {"data range past the end before the method is looked at", entry(12, 0, 5000, 5),
         SkinArchive::Failure(Kind::truncated)},
        {"not a DEFLATE stream", entry(8, 0, 5, 5), SkinArchive::Failure(Kind::inflate, "dir/A.bmp")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readFailure(TestZip().add(c.entry).bytes()), c.failure) << c.what;
    }
}

TEST(SkinArchiveTest, ChecksTheLocalHeader)
{
    // A broken local-header signature at offset 0 is caught only on read; opening the archive
    // still succeeds.
    auto bytes = TestZip().stored("a.txt", bytesOf("x")).bytes();
    bytes[0] = 'Q';
    EXPECT_EQ(readFailure(bytes), SkinArchive::Failure(Kind::notAnArchive));

    auto outside = TestZip().stored("a.txt", bytesOf("x")).bytes();
    const auto directory = static_cast<std::int64_t>(outside.size()) - 22 - 46 - 5;
    // Offset 42 of the directory record is the local header's offset, and 0xFFFFFFF0 points
    // outside the file.
    patch32(outside, directory + 42, 0xFFFFFFF0);
    EXPECT_EQ(readFailure(outside), SkinArchive::Failure(Kind::truncated));

    // The size cap is checked before the local header is looked at.
    patch32(outside, directory + 24, 0x4000001);
    // Offset 24 is the uncompressed size, set one byte over the cap while the bad header offset
    // stays in place.
    EXPECT_EQ(readFailure(outside), SkinArchive::Failure(Kind::tooLarge, "a.txt"));
}

// 1000 bytes are deflated and declared as 1001, 999 and 1; all three fail, because decoding must
// produce exactly the declared count, neither more nor less.
TEST(SkinArchiveTest, DeflateMustYieldExactlyTheDeclaredSize)
{
    const Bytes data(1000, 'z');
    const Bytes packed = test::rawDeflate(data);
    const auto withSize = [&](std::uint32_t size) {
        return TestZip().add({"main.bmp", packed, 8, 0, static_cast<std::uint32_t>(packed.size()), size}).bytes();
    };
    EXPECT_EQ(readFailure(withSize(1001)), SkinArchive::Failure(Kind::inflate, "main.bmp"));
    EXPECT_EQ(readFailure(withSize(999)), SkinArchive::Failure(Kind::inflate, "main.bmp"));
    EXPECT_EQ(readFailure(withSize(1)), SkinArchive::Failure(Kind::inflate, "main.bmp"));

    SkinArchive exact(withSize(1000));
    EXPECT_EQ(exact.read(exact.entries()[0]), data);

    // A declared size of 0 never decodes, whatever the data.
    SkinArchive empty(TestZip().add({"e", bytesOf("junk"), 8, 0, 4, 0}).bytes());
    EXPECT_TRUE(empty.read(empty.entries()[0]).empty());

    // Half the deflated bytes cannot finish the stream, so the declared 1000 bytes are never
    // reached.
    Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    EXPECT_EQ(readFailure(TestZip().add({"cut", cut, 8, 0, static_cast<std::uint32_t>(cut.size()), 1000}).bytes()),
              SkinArchive::Failure(Kind::inflate, "cut"));
}

// read returns exactly the declared size, so the declared 0x4000000 (64 MiB) equals maxEntrySize,
// and the cap itself is allowed. Z_BEST_SPEED is zlib's fastest level.
TEST(SkinArchiveTest, ReadsAnEntryOfExactlyTheSizeCap)
{
    const Bytes data(SkinArchive::maxEntrySize, 0);
    const Bytes packed = test::rawDeflate(data, Z_BEST_SPEED);
    const auto packedSize = static_cast<std::uint32_t>(packed.size());
    SkinArchive archive(TestZip().add({"big", packed, 8, 0, packedSize, 0x4000000}).bytes());
    EXPECT_EQ(archive.read(archive.entries()[0]).size(), data.size());
}

TEST(SkinArchiveTest, ManyEntriesSharingOneDenseStreamExhaustTheBudget)
{
    // One local entry of 1 MiB that packs to about a kilobyte, listed 50 times in the directory.
    const Bytes data(1 << 20, 'a');
    auto bytes = TestZip().deflated("dense", data).bytes();
    // The single directory record is 46 bytes plus the 5-byte name "dense". It is copied 50 times
    // in place of the original, and the end record's count at offset 10 becomes 50. The directory
    // offset stays valid because the directory still starts where it did.
    const auto directory = static_cast<std::size_t>(endRecordOffset(bytes)) - 46 - 5;
    const Bytes record(bytes.begin() + static_cast<std::ptrdiff_t>(directory),
                       bytes.begin() + static_cast<std::ptrdiff_t>(directory + 51));
    Bytes end(bytes.end() - 22, bytes.end());
    bytes.resize(directory);
    for (int i = 0; i < 50; ++i) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    patch16(end, 10, 50);
    bytes.insert(bytes.end(), end.begin(), end.end());

    // A budget of 3 MiB covers exactly three 1 MiB decodes. The fourth read of the same stream is
    // refused as tooLarge, and the budget is left at 0.
    SkinArchive archive(bytes, 3 << 20);
    ASSERT_EQ(archive.entries().size(), 50u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(archive.read(archive.entries()[static_cast<std::size_t>(i)]), data);
    }
    EXPECT_EQ(failureOf([&] { archive.read(archive.entries()[3]); }), SkinArchive::Failure(Kind::tooLarge, "dense"));
    EXPECT_EQ(archive.decodeBudgetLeft(), 0);
}

// text() gives the kind's name, followed by the quoted entry name in parentheses when one is set.
TEST(SkinArchiveTest, FailureTextNamesTheCaseAndEntry)
{
    EXPECT_EQ(SkinArchive::Failure(Kind::tooLarge, "Skin/main.bmp").text(), "tooLarge(\"Skin/main.bmp\")");
    EXPECT_EQ(SkinArchive::Failure(Kind::truncated).text(), "truncated");
}

} // namespace
} // namespace qf
