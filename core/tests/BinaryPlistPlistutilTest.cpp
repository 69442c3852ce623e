/*
 * Checks the writer and reader against the external plistutil tool, when it is installed. Trees
 * written by BinaryPlist::write are converted by plistutil to XML or back to binary and compared,
 * and files plistutil writes are read with BinaryPlist::read. The helpers run plistutil through
 * the shell, while save and load move whole byte vectors to and from files in a TempDir. Each test
 * first calls hasPlistutil and skips when the tool cannot be found, so on such machines these
 * tests check nothing.
 */
#include "core/BinaryPlist.h"

#include "core/SnapshotStore.h"

#include "core/tests/BinaryPlistSamples.h"
#include "core/tests/SnapshotSamples.h"
#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace qf {
namespace {

using namespace test;

bool hasPlistutil()
{
    // command -v exits with status 0 only when the name resolves; its output is discarded so a
    // missing tool prints nothing.
    return std::system("command -v plistutil >/dev/null 2>&1") == 0;
}

// Paths are single-quoted for the shell and the tool's output discarded; a nonzero exit fails the
// test and prints the command. An ASSERT inside a void helper returns only from the helper, so the
// calling test carries on to its next step.
void convert(const std::filesystem::path& in, const std::filesystem::path& out, const char* format)
{
    const std::string command =
        "plistutil -i '" + in.string() + "' -o '" + out.string() + "' -f " + format + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

Bytes load(const std::filesystem::path& path)
{
    // The file is read whole in binary mode; a file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void save(const std::filesystem::path& path, const Bytes& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, before plistutil is
    // run on the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Whole-second dates after 2001 and no NaN: the forms the installed libplist carries exactly.
KeyedValue portable()
{
    // Starts from snapshotLike and adds or replaces keys with values chosen to come back unchanged
    // through the tool.
    KeyedValue tree = snapshotLike();
    // Values on both sides of the one-byte, 32-bit and 64-bit limits, plus a small negative one.
    tree.set("integers", array({integer(-5), integer(255), integer(70000), integer(4294967296),
                                integer(std::numeric_limits<std::int64_t>::min())}));
    tree.set("reals", array({real(0.5), real(1234.5678), real(-1e-300)}));
    // Text beyond ASCII, text with characters XML must escape, and the empty text.
    tree.set("texts", array({str("ＭＯＯＮ 🎵"), str("a & b <c>"), str("")}));
    tree.set("flags", array({{true}, {false}}));
    KeyedValue::Array many;
    // 300 elements make an array longer than 255, so its count needs more than one byte.
    for (int i = 0; i < 300; ++i) {
        many.push_back(integer(i * 7));
    }
    tree.set("many", array(std::move(many)));
    return tree;
}

TEST(BinaryPlistPlistutilTest, PlistutilReadsWhatWeWrite)
{
    if (!hasPlistutil()) {
        GTEST_SKIP() << "plistutil is not installed";
    }
    test::TempDir dir;
    const KeyedValue tree = portable();
    save(dir.path() / "ours.plist", BinaryPlist::write(tree));
    // Converting to XML lets the test check, by substring, each value as plistutil understood it.
    convert(dir.path() / "ours.plist", dir.path() / "theirs.xml", "xml");
    const Bytes xmlBytes = load(dir.path() / "theirs.xml");
    const std::string xml(xmlBytes.begin(), xmlBytes.end());
    // Substrings may match anywhere in the output; only the tabs and newlines in the first and
    // last entries tie the check to plistutil's layout.
    for (const char* expected :
         {"<key>version</key>\n\t<integer>1</integer>", "<integer>-5</integer>", "<integer>4294967296</integer>",
          "<integer>-9223372036854775808</integer>", "<real>0.5</real>", "<string>ＭＯＯＮ 🎵</string>",
          "<string>a &amp; b &lt;c&gt;</string>", "<date>2020-01-06T10:40:00Z</date>", "<string>Café 0</string>",
          "<false/>", "<true/>", "<data>\n\tAQID\n\t</data>"}) {
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
    }
    // The XML is converted back to binary and read; the whole tree must come back equal, so
    // nothing was lost in either direction.
    convert(dir.path() / "theirs.xml", dir.path() / "theirs.plist", "bin");
    EXPECT_EQ(BinaryPlist::read(load(dir.path() / "theirs.plist")), tree);
}

// A library long enough to be written in ranges on several threads: plistutil reads every object of
// it, and what it writes back from it reads as the same snapshot.
TEST(BinaryPlistPlistutilTest, PlistutilReadsALargeSnapshot)
{
    if (!hasPlistutil()) {
        GTEST_SKIP() << "plistutil is not installed";
    }
    test::TempDir dir;
    const Snapshot snapshot = test::sampleSnapshot(20000);
    // The bytes here come from SnapshotStore::encode rather than straight from BinaryPlist::write.
    const Bytes ours = SnapshotStore::encode(snapshot);
    save(dir.path() / "ours.plist", ours);
    // plistutil rewrites the file with its own layout, so the test compares the trees read from
    // both files, not their bytes.
    convert(dir.path() / "ours.plist", dir.path() / "theirs.plist", "bin");
    const Bytes theirs = load(dir.path() / "theirs.plist");
    EXPECT_EQ(BinaryPlist::read(theirs), BinaryPlist::read(ours));
    // The rewritten file must also decode back to the very Snapshot through SnapshotStore::read,
    // given the same account and savedAt.
    EXPECT_EQ(SnapshotStore::read(dir.path() / "theirs.plist", snapshot.account, snapshot.savedAt), snapshot);
}

TEST(BinaryPlistPlistutilTest, WeReadWhatPlistutilWrites)
{
    if (!hasPlistutil()) {
        GTEST_SKIP() << "plistutil is not installed";
    }
    test::TempDir dir;
    // The XML covers a whole-second date, small and large integers, reals exact and inexact in
    // binary, text beyond ASCII, a flag, data, and an array mixing kinds with an empty dictionary.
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
    // Each XML element appears here as the KeyedValue the reader must produce; the data element
    // must come back as the three bytes listed.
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
