/*
 * Tests AtomicFile: write creates or replaces a file readable and writable only by its owner and
 * leaves nothing else beside it; failures throw AtomicFile::Error and leave no trace; a reader
 * running beside the writer sees only whole versions; removeAbandoned deletes only old, unlocked
 * temporaries whose names match the prefix and extension.
 */
#include "core/AtomicFile.h"

#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace qf {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty result.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names(const std::filesystem::path& folder)
{
    // Listing order is unspecified, so callers compare single names or sort first.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        found.push_back(entry.path().filename().string());
    }
    return found;
}

TEST(AtomicFileTest, CreatesAndReplacesTheFileLeavingNothingElse)
{
    test::TempDir dir;
    const auto path = dir.path() / "snapshot.plist";
    AtomicFile::write(path, Bytes{1, 2, 3});
    EXPECT_EQ(load(path), (Bytes{1, 2, 3}));
    AtomicFile::write(path, Bytes{9});
    EXPECT_EQ(load(path), Bytes{9});
    // An empty write still leaves the file in place, just empty.
    AtomicFile::write(path, Bytes{});
    EXPECT_EQ(load(path), Bytes{});
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"snapshot.plist"});
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(AtomicFileTest, FailuresAreReportedAndLeaveNoTrace)
{
    test::TempDir dir;
    EXPECT_THROW(AtomicFile::write(dir.path() / "missing" / "file", Bytes{1}), AtomicFile::Error);
    std::filesystem::create_directory(dir.path() / "taken");
    std::ofstream(dir.path() / "taken" / "inside") << "kept";
    // The target is an existing directory; the write must fail and keep the directory and its
    // content.
    EXPECT_THROW(AtomicFile::write(dir.path() / "taken", Bytes{1}), AtomicFile::Error);
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(load(dir.path() / "taken" / "inside"), (Bytes{'k', 'e', 'p', 't'}));
}

// A reader running beside the writer only ever finds one whole version of the file.
TEST(AtomicFileTest, ReadersSeeTheOldOrTheNewFileNeverAMixture)
{
    test::TempDir dir;
    const auto path = dir.path() / "file";
    // The two versions differ in both size and byte, so any partial or mixed read matches neither.
    const Bytes first(300000, 'a');
    const Bytes second(200000, 'b');
    AtomicFile::write(path, first);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i) {
            // Alternates versions over 40 writes; the last one, i = 39, writes first again.
            AtomicFile::write(path, i % 2 == 0 ? second : first);
        }
        done = true;
    });
    int reads = 0;
    int mixed = 0;
    // At least one read happens even if the writer finishes before the loop starts.
    while (!done || reads == 0) {
        const Bytes seen = load(path);
        mixed += seen == first || seen == second ? 0 : 1;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"file"});
}

// Temporary files that a killed write left behind go once they are old and nobody holds them;
// fresh ones, ones a running write holds, and other files stay.
TEST(AtomicFileTest, RemovesOnlyAbandonedTemporaries)
{
    test::TempDir dir;
    const auto make = [&](const std::string& name, std::chrono::minutes age) {
        std::ofstream(dir.path() / name) << "partial";
        std::filesystem::last_write_time(dir.path() / name, std::filesystem::file_time_type::clock::now() - age);
    };
    // Only the 2-minute and 60-minute temporaries with six-character suffixes should go; the rest
    // test each kept case against the 60-second age.
    make(".snapshot-am-us.plist.a1B2c3", std::chrono::minutes(2));
    make(".snapshot-am-gb-0123456789ab.plist.Zz09Qq", std::chrono::minutes(60));
    make(".snapshot-am-us.plist.fresh1", std::chrono::minutes(0));
    make(".snapshot-am-us.plist.held12", std::chrono::minutes(2));
    make("snapshot-am-us.plist", std::chrono::minutes(60));
    // A seven-character suffix, one longer than in the removed names.
    make(".snapshot-am-us.plist.toolong", std::chrono::minutes(60));
    make(".scan.cbor.a1B2c3", std::chrono::minutes(60));
    make(".snapshot-am-us.json.a1B2c3", std::chrono::minutes(60));
    std::filesystem::create_symlink(dir.path() / "snapshot-am-us.plist", dir.path() / ".snapshot-link.plist.a1B2c3");
    // An exclusive lock held during removal marks this temporary as in use by a running write.
    const int held = ::open((dir.path() / ".snapshot-am-us.plist.held12").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    AtomicFile::removeAbandoned(dir.path(), "snapshot-", ".plist", std::chrono::seconds(60));
    ::close(held);

    std::vector<std::string> left = names(dir.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".scan.cbor.a1B2c3", ".snapshot-am-us.json.a1B2c3",
                                              ".snapshot-am-us.plist.fresh1", ".snapshot-am-us.plist.held12",
                                              ".snapshot-am-us.plist.toolong", ".snapshot-link.plist.a1B2c3",
                                              "snapshot-am-us.plist"}));
    // A missing folder must be tolerated: an exception here would fail the test.
    AtomicFile::removeAbandoned(dir.path() / "missing", "snapshot-", ".plist", std::chrono::seconds(60));
}

} // namespace
} // namespace qf
