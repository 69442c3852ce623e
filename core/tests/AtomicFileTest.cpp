#include "core/AtomicFile.h"

#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

namespace qf {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names(const std::filesystem::path& folder)
{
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
    EXPECT_THROW(AtomicFile::write(dir.path() / "taken", Bytes{1}), AtomicFile::Error);
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(load(dir.path() / "taken" / "inside"), (Bytes{'k', 'e', 'p', 't'}));
}

// A reader running beside the writer only ever finds one whole version of the file.
TEST(AtomicFileTest, ReadersSeeTheOldOrTheNewFileNeverAMixture)
{
    test::TempDir dir;
    const auto path = dir.path() / "file";
    const Bytes first(300000, 'a');
    const Bytes second(200000, 'b');
    AtomicFile::write(path, first);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i) {
            AtomicFile::write(path, i % 2 == 0 ? second : first);
        }
        done = true;
    });
    int reads = 0;
    int mixed = 0;
    while (!done || reads == 0) {
        const Bytes seen = load(path);
        mixed += seen == first || seen == second ? 0 : 1;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"file"});
}

} // namespace
} // namespace qf
