#include "app/engine/MilkdropRing.h"
#include "core/tests/TempDir.h"
#include "tests/support/EndsWithTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf {
namespace {

std::vector<float> ramp(float first, std::size_t count)
{
    std::vector<float> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

// Pushes frames numbered from `first`: left = n, right = -n.
void pushNumbered(MilkdropRing& ring, std::size_t first, std::size_t count)
{
    const std::vector<float> left = ramp(float(first), count);
    std::vector<float> right(count);
    std::transform(left.begin(), left.end(), right.begin(), [](float v) { return -v; });
    ring.push(left.data(), right.data(), static_cast<std::int64_t>(count));
}

std::vector<float> interleaved(std::size_t first, std::size_t count)
{
    std::vector<float> frames;
    for (std::size_t n = first; n < first + count; ++n) {
        frames.push_back(float(n));
        frames.push_back(-float(n));
    }
    return frames;
}

class MilkdropRingTest : public ::testing::Test {
protected:
    std::shared_ptr<MilkdropRing> create() { return MilkdropRing::open(path, true); }

    test::TempDir folder;
    std::filesystem::path path = folder.path() / "ring";
};

TEST_F(MilkdropRingTest, ReadsEachFrameOnceBehindTheLagAndSkipsWhatWasOverwritten)
{
    auto ring = create();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(std::filesystem::file_size(path), 176416U);
    std::uint64_t cursor = 0;
    EXPECT_TRUE(ring->since(cursor, 0).empty()); // a new ring holds nothing
    EXPECT_TRUE(ring->since(cursor, 6615).empty());
    EXPECT_EQ(cursor, 0U);

    pushNumbered(*ring, 0, 60);
    pushNumbered(*ring, 60, 40);
    EXPECT_EQ(ring->since(cursor, 0), interleaved(0, 100));
    EXPECT_EQ(cursor, 100U);
    EXPECT_TRUE(ring->since(cursor, 0).empty());

    pushNumbered(*ring, 100, 5900); // count 6000 is still within the lag
    std::uint64_t lagging = 40;
    EXPECT_TRUE(ring->since(lagging, 6615).empty());
    EXPECT_EQ(lagging, 40U);

    pushNumbered(*ring, 6000, 24000); // 30000 in all: the oldest 7950 are gone
    std::uint64_t fresh = 0;
    EXPECT_EQ(ring->since(fresh, 0), interleaved(7950, 22050));
    EXPECT_EQ(fresh, 30000U);
    EXPECT_TRUE(ring->since(cursor, 29990).empty()); // a cursor past the lagged end stays where it is
    EXPECT_EQ(cursor, 100U);
    std::uint64_t behind = 29000;
    EXPECT_EQ(ring->since(behind, 10), interleaved(29000, 990));
}

TEST_F(MilkdropRingTest, WrapsAroundTheFileSoFrame22050TakesSlotZero)
{
    auto ring = create();
    pushNumbered(*ring, 0, 22050);
    pushNumbered(*ring, 22050, 1);
    std::ifstream file(path, std::ios::binary);
    std::uint64_t count = 0;
    float slotZero[2] = {};
    file.read(reinterpret_cast<char*>(&count), 8);
    file.seekg(16);
    file.read(reinterpret_cast<char*>(slotZero), 8);
    EXPECT_EQ(count, 22051U);
    EXPECT_EQ(slotZero[0], 22050.0F);
    EXPECT_EQ(slotZero[1], -22050.0F);

    pushNumbered(*ring, 22051, 30000); // one push longer than the ring keeps its newest frames
    std::uint64_t cursor = 0;
    EXPECT_EQ(ring->since(cursor, 0), interleaved(52051 - 22050, 22050));
    const float none = 0;
    ring->push(&none, &none, -5); // a negative count writes nothing
    EXPECT_EQ(ring->count(), 52051U);
}

TEST_F(MilkdropRingTest, CreatingReplacesTheFileAndReadersOnlyOpenAFullRingOfTheirOwn)
{
    EXPECT_EQ(MilkdropRing::open(path, false), nullptr); // missing
    {
        auto ring = create();
        pushNumbered(*ring, 0, 500);
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);

    auto reader = MilkdropRing::open(path, false); // the file outlives the writer's mapping
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->count(), 500U);
    const float value = 1;
    reader->push(&value, &value, 1); // a reader's mapping is read-only: pushing does nothing
    EXPECT_EQ(reader->count(), 500U);

    auto again = create(); // a new start begins at zero; the old reader sees the old file
    EXPECT_EQ(again->count(), 0U);
    EXPECT_EQ(reader->count(), 500U);

    if (::geteuid() == 0) { // only root can hand a file to another user
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        EXPECT_EQ(MilkdropRing::open(path, false), nullptr); // another user's
        ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
        EXPECT_NE(MilkdropRing::open(path, false), nullptr);
    }
    std::filesystem::resize_file(path, MilkdropRing::fileSize - 1);
    EXPECT_EQ(MilkdropRing::open(path, false), nullptr); // short
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(MilkdropRing::open(path, false), nullptr); // not a regular file
}

TEST_F(MilkdropRingTest, APlantedLinkIsNeitherFollowedNorWrittenThrough)
{
    const std::filesystem::path target = folder.path() / "victim";
    std::ofstream(target) << "keep me";
    std::filesystem::resize_file(target, MilkdropRing::fileSize);
    std::filesystem::create_symlink(target, path);
    EXPECT_EQ(MilkdropRing::open(path, false), nullptr);

    auto ring = create();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    pushNumbered(*ring, 0, 100);
    std::ifstream victim(target);
    std::string start(7, '\0');
    victim.read(start.data(), 7);
    EXPECT_EQ(start, "keep me");
}

TEST_F(MilkdropRingTest, AHostileCountNeverReadsOutsideTheFile)
{
    auto ring = create();
    auto reader = MilkdropRing::open(path, false);
    for (const std::uint64_t count : {std::uint64_t{22051}, std::uint64_t{1} << 40, ~std::uint64_t{0}}) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.write(reinterpret_cast<const char*>(&count), 8);
        file.close();
        std::uint64_t cursor = 0;
        EXPECT_EQ(reader->since(cursor, 0).size(), 2 * MilkdropRing::capacity) << count;
        EXPECT_EQ(cursor, count);
    }
}

// A writer in another process, a reader here: every frame read is whole (left and right of the
// same frame), in order, and never read twice. The writer never gets more than half a ring ahead
// of the reader, whose cursor it sees through shared memory, so no slot is overwritten mid-read.
TEST_F(MilkdropRingTest, AReaderInAnotherProcessSeesConsistentFramesInOrder)
{
    constexpr std::uint64_t total = 1'000'000;
    auto ring = create();
    auto* readerCursor = static_cast<std::atomic<std::uint64_t>*>(
        ::mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(readerCursor, MAP_FAILED);
    new (readerCursor) std::atomic<std::uint64_t>(0);

    auto reader = MilkdropRing::open(path, false); // a mapping of its own, as the child process has
    ASSERT_NE(reader, nullptr);

    const pid_t testProcess = ::getpid();
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        test::endWithParent(testProcess);
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> size(1, 2048);
        std::vector<float> left, right;
        for (std::uint64_t written = 0; written < total;) {
            const std::size_t count = std::min<std::uint64_t>(size(random), total - written);
            while (written + count - readerCursor->load() > MilkdropRing::capacity / 2) {
                std::this_thread::yield();
            }
            left.resize(count);
            right.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                left[i] = float(written + i);
                right[i] = -float(written + i);
            }
            ring->push(left.data(), right.data(), static_cast<std::int64_t>(count));
            written += count;
        }
        ::_exit(0);
    }

    std::uint64_t cursor = 0;
    std::uint64_t expected = 0;
    bool consistent = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (cursor < total && std::chrono::steady_clock::now() < deadline && consistent) {
        const std::vector<float> frames = reader->since(cursor, 0);
        for (std::size_t i = 0; i < frames.size() && consistent; i += 2) {
            consistent = frames[i] == float(expected) && frames[i + 1] == -float(expected);
            ++expected;
        }
        readerCursor->store(cursor);
    }
    if (cursor < total) {
        ::kill(writer, SIGKILL);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::munmap(readerCursor, sizeof(std::atomic<std::uint64_t>));
    EXPECT_TRUE(consistent) << "frame " << expected - 1;
    EXPECT_EQ(expected, total);
    EXPECT_EQ(cursor, total);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace qf
