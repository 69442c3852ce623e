#include "core/SnapshotStore.h"

#include "core/BinaryPlist.h"
#include "core/tests/SnapshotSamples.h"
#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* account = "am-us-0123456789ab";

void save(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A copy of `value` with the member at `path` (dictionary keys, or array indices as digits) replaced,
// or removed when there is no replacement.
KeyedValue edited(const KeyedValue& value, std::vector<std::string> path, std::optional<KeyedValue> replacement)
{
    const std::string step = path.front();
    path.erase(path.begin());
    if (const auto* array = std::get_if<KeyedValue::Array>(&value.storage())) {
        KeyedValue::Array copy = *array;
        copy[std::stoul(step)] = edited(copy[std::stoul(step)], path, replacement);
        return KeyedValue(std::move(copy));
    }
    KeyedValue::Dictionary copy;
    for (const auto& [key, member] : value.asDictionary()) {
        if (key != step) {
            copy.emplace_back(key, member);
        } else if (!path.empty()) {
            copy.emplace_back(key, edited(member, path, replacement));
        } else if (replacement) {
            copy.emplace_back(key, *replacement);
        }
    }
    return KeyedValue(std::move(copy));
}

class SnapshotStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path file = dir.path() / "snapshot-am-us-0123456789ab.plist";
    Snapshot snapshot = test::sampleSnapshot();

    std::optional<Snapshot> readTree(const KeyedValue& tree)
    {
        save(file, BinaryPlist::write(tree));
        return SnapshotStore::read(file, account, snapshot.savedAt);
    }
};

TEST_F(SnapshotStoreTest, ReadsBackWhatItWroteFieldByField)
{
    SnapshotStore::write(snapshot, file);
    const auto read = SnapshotStore::read(file, account, snapshot.savedAt + 60);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, snapshot);
    EXPECT_EQ(read->library.songs[0].searchKey(), "cafe noir 0 artist 0 album 0");

    Snapshot sparse;
    sparse.account = account;
    sparse.savedAt = -31536000.75; // dates before 2001 keep their fraction
    sparse.elapsed = 0;
    SnapshotStore::write(sparse, file);
    EXPECT_EQ(SnapshotStore::read(file, account, sparse.savedAt), sparse);
}

TEST_F(SnapshotStoreTest, OnlyAFreshSnapshotOfTheCurrentVersionAndAccountIsUsed)
{
    SnapshotStore::write(snapshot, file);
    const double saved = snapshot.savedAt;
    struct Case {
        const char* name;
        std::string account;
        double now;
        bool used;
    };
    for (const Case& c : {
             Case{"just written", account, saved, true},
             Case{"one second short of 14 days", account, saved + 1209599, true},
             Case{"exactly 14 days", account, saved + 1209600, false},
             Case{"weeks old", account, saved + 5e6, false},
             Case{"saved 10 s after now", account, saved - 10, true},
             Case{"saved a day after now", account, saved - 86399, true},
             Case{"saved more than a day after now", account, saved - 86401, false},
             Case{"now not a number", account, std::nan(""), false},
             Case{"other account", "am-us", saved, false},
             Case{"account differing in case", "AM-US-0123456789AB", saved, false},
             Case{"empty account", "", saved, false},
         }) {
        EXPECT_EQ(SnapshotStore::read(file, c.account, c.now).has_value(), c.used) << c.name;
    }
    for (const std::int64_t version : {0, 2, -1}) {
        EXPECT_FALSE(readTree(edited(snapshot.encode(), {"version"}, KeyedValue(version)))) << version;
    }
}

TEST_F(SnapshotStoreTest, EveryRequiredKeyMustBePresentAndWellTyped)
{
    const KeyedValue tree = snapshot.encode();
    ASSERT_TRUE(readTree(tree));
    for (const char* key :
         {"version", "account", "savedAt", "library", "home", "upNext", "elapsed", "shuffle", "repeatMode"}) {
        EXPECT_FALSE(readTree(edited(tree, {key}, std::nullopt))) << key;
    }
    const std::vector<std::pair<std::vector<std::string>, KeyedValue>> wrong = {
        {{"version"}, KeyedValue("1")},
        {{"savedAt"}, KeyedValue(snapshot.savedAt)}, // a real where a date belongs
        {{"shuffle"}, KeyedValue(1)},
        {{"repeatMode"}, KeyedValue("sometimes")},
        {{"elapsed"}, KeyedValue("42")},
        {{"upNext"}, KeyedValue::dictionary()},
        {{"library", "songs", "3", "ref"},
         KeyedValue::dictionary(
             {{"catalog", KeyedValue::dictionary({{"_0", KeyedValue::dictionary({{"raw", "1"}})}})},
              {"library", KeyedValue::dictionary({{"_0", KeyedValue::dictionary({{"raw", "1"}})}})}})},
        {{"home", "recommendations", "0", "kind"}, KeyedValue("podcast")},
        {{"createdPlaylists"}, KeyedValue("none")},
    };
    for (const auto& [path, value] : wrong) {
        EXPECT_FALSE(readTree(edited(tree, path, value))) << path.front() << " " << path.back();
    }
    // One song without its duration spoils the whole snapshot.
    EXPECT_FALSE(readTree(edited(tree, {"library", "songs", "5", "duration"}, std::nullopt)));
}

TEST_F(SnapshotStoreTest, OptionalKeysMayBeMissingAndUnknownKeysAreIgnored)
{
    const KeyedValue tree = snapshot.encode();
    auto read = readTree(edited(edited(tree, {"createdPlaylists"}, std::nullopt), {"nowPlaying"}, std::nullopt));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->createdPlaylists);
    EXPECT_FALSE(read->nowPlaying);
    EXPECT_EQ(read->context, snapshot.context);

    KeyedValue extended = tree;
    extended.set("futureKey", KeyedValue::date(1));
    read = readTree(extended);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, snapshot);
}

TEST_F(SnapshotStoreTest, UnreadableFilesGiveNoSnapshot)
{
    EXPECT_FALSE(SnapshotStore::read(file, account, 0)) << "missing";
    std::filesystem::create_directory(file);
    EXPECT_FALSE(SnapshotStore::read(file, account, 0)) << "a folder";
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(SnapshotStore::read(file, account, 0)) << "a pipe with no writer";
    std::filesystem::remove(file);
    for (const Bytes& bytes : {Bytes{}, Bytes(100, 0), BinaryPlist::write(KeyedValue::Array{}),
                               BinaryPlist::write(KeyedValue("snapshot"))}) {
        save(file, bytes);
        EXPECT_FALSE(SnapshotStore::read(file, account, 0));
    }
    Bytes truncated = BinaryPlist::write(snapshot.encode());
    truncated.resize(truncated.size() / 2);
    save(file, truncated);
    EXPECT_FALSE(SnapshotStore::read(file, account, snapshot.savedAt));
    std::filesystem::resize_file(file, SnapshotStore::maxFileSize + 1); // sparse: nothing is really written
    EXPECT_FALSE(SnapshotStore::read(file, account, snapshot.savedAt)) << "absurdly large";
}

// A valid snapshot stretched by a hole before its offset table to exactly `size` bytes, so that only
// its size can refuse it. The hole is sparse: nothing is really written.
void saveStretched(const std::filesystem::path& path, const Bytes& valid, std::uintmax_t size)
{
    std::uint64_t tableOffset = 0;
    for (std::size_t i = valid.size() - 8; i < valid.size(); ++i) {
        tableOffset = (tableOffset << 8) | valid[i];
    }
    Bytes tail(valid.begin() + static_cast<std::ptrdiff_t>(tableOffset), valid.end());
    const std::uint64_t movedTo = size - tail.size();
    for (std::size_t i = 0; i < 8; ++i) {
        tail[tail.size() - 1 - i] = static_cast<std::uint8_t>(movedTo >> (8 * i));
    }
    save(path, Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(tableOffset)));
    std::filesystem::resize_file(path, movedTo);
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(0, std::ios::end);
    out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
}

TEST_F(SnapshotStoreTest, AFileIsReadUpToTheSizeCapAndNotOneByteBeyond)
{
    const Bytes valid = BinaryPlist::write(snapshot.encode());
    saveStretched(file, valid, SnapshotStore::maxFileSize);
    ASSERT_EQ(std::filesystem::file_size(file), SnapshotStore::maxFileSize);
    EXPECT_EQ(SnapshotStore::read(file, account, snapshot.savedAt), snapshot);
    saveStretched(file, valid, SnapshotStore::maxFileSize + 1);
    EXPECT_FALSE(SnapshotStore::read(file, account, snapshot.savedAt));
}

// Damage that still parses reaches the record decoders. A damaged file gives no snapshot, or one
// that the writer writes again and that then reads back the same, so that the next save neither
// fails nor loses what was restored; the launch's staged read gives that same snapshot.
TEST_F(SnapshotStoreTest, ADamagedFileGivesNoSnapshotOrOneThatSavesAndReadsBackUnchanged)
{
    const Bytes valid = BinaryPlist::write(snapshot.encode());
    const std::filesystem::path saved = dir.path() / "saved-again.plist";
    std::mt19937 random(99);
    int refused = 0;
    int changed = 0; // decoded, but not to what was written
    for (int iteration = 0; iteration < 500; ++iteration) {
        Bytes bytes = valid;
        for (int e = 0; e < 3; ++e) {
            bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        save(file, bytes);
        const std::optional<Snapshot> read = SnapshotStore::read(file, account, snapshot.savedAt);
        if (!read) {
            ++refused;
            continue;
        }
        changed += *read != snapshot;
        ASSERT_NO_THROW(SnapshotStore::write(*read, saved)) << "damaged copy " << iteration;
        EXPECT_EQ(SnapshotStore::read(saved, account, snapshot.savedAt), read) << "damaged copy " << iteration;

        std::optional<SnapshotStore::StagedRead> staged =
            SnapshotStore::StagedRead::open(file, account, snapshot.savedAt);
        ASSERT_TRUE(staged) << "damaged copy " << iteration;
        Snapshot outline = staged->outline();
        std::optional<Library> longLists = staged->readLongLists();
        ASSERT_TRUE(longLists) << "damaged copy " << iteration;
        outline.library.setLongLists(std::move(*longLists));
        EXPECT_EQ(outline, *read) << "damaged copy " << iteration;
    }
    // Most damage is refused; the copies that decode (23 of these) differ from what was written.
    EXPECT_GT(refused, 250);
    EXPECT_GT(changed, 0) << "no damaged copy decoded, so the checks above never ran";
}

TEST_F(SnapshotStoreTest, WritingCreatesFoldersAndReplacesTheFileWhole)
{
    const auto nested = dir.path() / "caches" / "com.tolvane.quillfern" / "snapshot-am-us.plist";
    SnapshotStore::write(snapshot, nested);
    snapshot.elapsed = 7;
    SnapshotStore::write(snapshot, nested);
    EXPECT_EQ(SnapshotStore::read(nested, account, snapshot.savedAt), snapshot);
    const auto count = std::distance(std::filesystem::directory_iterator(nested.parent_path()), {});
    EXPECT_EQ(count, 1);
}

TEST_F(SnapshotStoreTest, WriteFailuresAreReportedAndKeepThePreviousFile)
{
    SnapshotStore::write(snapshot, file);
    const auto before = std::filesystem::file_size(file);

    save(dir.path() / "plain", Bytes{1});
    EXPECT_THROW(SnapshotStore::write(snapshot, dir.path() / "plain" / "snapshot.plist"), SnapshotStore::Error);

    Snapshot broken = snapshot;
    broken.account = "am-\xff";
    EXPECT_THROW(SnapshotStore::write(broken, file), SnapshotStore::Error);
    EXPECT_EQ(std::filesystem::file_size(file), before);
    EXPECT_EQ(SnapshotStore::read(file, account, snapshot.savedAt), snapshot);
}

std::uint64_t bigEndian(const Bytes& bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// Points every element of the array of `count` elements, from `from` on, at the array's first
// element, as a hostile file would: one record named many times.
void shareFirstElement(Bytes& bytes, std::uint64_t count, std::uint64_t from = 1)
{
    const std::size_t trailer = bytes.size() - 32;
    const std::size_t offsetSize = bytes[trailer + 6];
    const std::size_t refSize = bytes[trailer + 7];
    const std::uint64_t objects = bigEndian(bytes, trailer + 8, 8);
    const std::uint64_t table = bigEndian(bytes, trailer + 24, 8);
    for (std::uint64_t i = 0; i < objects; ++i) {
        const std::size_t at = bigEndian(bytes, table + i * offsetSize, offsetSize);
        if (bytes[at] != 0xAF) {
            continue;
        }
        const std::size_t size = std::size_t{1} << (bytes[at + 1] & 0x0F);
        if (bigEndian(bytes, at + 2, size) != count) {
            continue;
        }
        const std::size_t refs = at + 2 + size;
        for (std::uint64_t element = from; element < count; ++element) {
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(refs), refSize,
                        bytes.begin() + static_cast<std::ptrdiff_t>(refs + element * refSize));
        }
        return;
    }
    FAIL() << "no array of " << count << " elements";
}

// The writer never shares a record; a list that names one record many times would decode to many
// times the file's size, so it is refused.
TEST_F(SnapshotStoreTest, AListNamingOneRecordManyTimesIsRefused)
{
    snapshot = test::sampleSnapshot(1000);
    Bytes bytes = SnapshotStore::encode(snapshot);
    save(file, bytes);
    ASSERT_TRUE(SnapshotStore::read(file, account, snapshot.savedAt));
    shareFirstElement(bytes, 1000);
    save(file, bytes);
    EXPECT_FALSE(SnapshotStore::read(file, account, snapshot.savedAt));
    EXPECT_THROW(BinaryPlist::read(bytes), BinaryPlist::Error);
}

// A library long enough to be decoded in ranges on several threads reads back whole and in order;
// one record named in two ranges, or one bad record in the last range, still refuses the file.
TEST_F(SnapshotStoreTest, ALargeLibraryReadsBackInOrderAndOneBadRecordRefusesIt)
{
    snapshot = test::sampleSnapshot(20000);
    Bytes bytes = SnapshotStore::encode(snapshot);
    save(file, bytes);
    const std::optional<Snapshot> read = SnapshotStore::read(file, account, snapshot.savedAt);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, snapshot);

    shareFirstElement(bytes, 20000, 19999);
    save(file, bytes);
    EXPECT_FALSE(SnapshotStore::read(file, account, snapshot.savedAt));

    const KeyedValue tree = snapshot.encode();
    EXPECT_TRUE(readTree(tree));
    EXPECT_FALSE(readTree(edited(tree, {"library", "songs", "19990", "title"}, KeyedValue(7))));
}

// A launch reads the outline first and the long lists later: together they are what read gives,
// and a bad song spoils only the second step, which read refuses whole.
TEST_F(SnapshotStoreTest, AStagedReadGivesTheOutlineThenTheLongLists)
{
    SnapshotStore::write(snapshot, file);
    std::optional<SnapshotStore::StagedRead> staged = SnapshotStore::StagedRead::open(file, account, snapshot.savedAt);
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->hasLongLists());
    Snapshot outline = staged->outline();
    EXPECT_TRUE(outline.library.songs.empty() && outline.library.albums.empty() && outline.library.artists.empty());
    EXPECT_EQ(outline.library.playlists, snapshot.library.playlists);
    std::optional<Library> longLists = staged->readLongLists();
    ASSERT_TRUE(longLists);
    EXPECT_TRUE(longLists->playlists.empty());
    outline.library.setLongLists(std::move(*longLists));
    EXPECT_EQ(outline, snapshot);
    EXPECT_FALSE(staged->readLongLists()) << "the file is let go after the one read";

    const KeyedValue badSong = edited(snapshot.encode(), {"library", "songs", "0", "title"}, KeyedValue(7));
    save(file, BinaryPlist::write(badSong));
    staged = SnapshotStore::StagedRead::open(file, account, snapshot.savedAt);
    ASSERT_TRUE(staged);
    EXPECT_FALSE(staged->readLongLists());
    EXPECT_FALSE(SnapshotStore::read(file, account, snapshot.savedAt));

    Snapshot playlistsOnly = snapshot;
    playlistsOnly.library.setLongLists(Library{});
    SnapshotStore::write(playlistsOnly, file);
    staged = SnapshotStore::StagedRead::open(file, account, snapshot.savedAt);
    ASSERT_TRUE(staged);
    EXPECT_FALSE(staged->hasLongLists());
    EXPECT_EQ(staged->outline(), playlistsOnly);
}

// Sharing brings 5000 songs under 65536 objects, though their count before sharing is above it: the
// ranges are written again with narrower references.
TEST_F(SnapshotStoreTest, ALibraryWrittenInRangesTakesTheNarrowestReferences)
{
    snapshot = test::sampleSnapshot(5000);
    const Bytes bytes = SnapshotStore::encode(snapshot);
    EXPECT_EQ(bytes[bytes.size() - 32 + 7], 2);
    save(file, bytes);
    EXPECT_EQ(SnapshotStore::read(file, account, snapshot.savedAt), snapshot);
}

// A file is written range by range as each range is ready, never whole in memory: it holds the bytes
// encoding gives, also when the ranges are written a second time with narrower references, and when
// a list has more ranges than encoding has threads for them.
TEST_F(SnapshotStoreTest, AFileWrittenRangeByRangeHoldsTheEncodedBytes)
{
    for (const int songs : {5000, 20000, 40000}) {
        snapshot = test::sampleSnapshot(songs);
        SnapshotStore::write(snapshot, file);
        std::ifstream written(file, std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, SnapshotStore::encode(snapshot)) << songs << " songs";
        EXPECT_EQ(SnapshotStore::read(file, account, snapshot.savedAt), snapshot) << songs << " songs";
    }
}

// A large file refused by its first checks is not read whole: it is mapped lazily, so only the
// pages read are brought in. The file is sparse and new, so no page of it is cached beforehand.
TEST_F(SnapshotStoreTest, ARefusedLargeFileIsNotReadWhole)
{
    constexpr std::size_t size = 64u << 20;
    save(file, Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'});
    std::filesystem::resize_file(file, size);
    EXPECT_FALSE(SnapshotStore::read(file, account, snapshot.savedAt));

    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    std::vector<unsigned char> resident(size / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    ASSERT_EQ(::mincore(mapped, size, resident.data()), 0);
    ::munmap(mapped, size);
    const auto cached = std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; });
    EXPECT_LT(cached, static_cast<std::ptrdiff_t>(resident.size() / 2)) << "the file was read into memory whole";
}

// Values the writer never writes come back as the writer would have written them.
TEST_F(SnapshotStoreTest, ValuesTheWriterNeverWritesAreNormalised)
{
    const KeyedValue tree = snapshot.encode();
    const double duration = snapshot.nowPlaying->duration();
    for (const auto& [written, read] :
         std::vector<std::pair<double, double>>{{std::nan(""), 0},
                                                {std::numeric_limits<double>::infinity(), 0},
                                                {-std::numeric_limits<double>::infinity(), 0},
                                                {-5, 0},
                                                {1e300, duration},
                                                {12.5, 12.5}}) {
        const auto decoded = readTree(edited(tree, {"elapsed"}, KeyedValue(written)));
        ASSERT_TRUE(decoded) << written;
        EXPECT_EQ(decoded->elapsed, read) << written;
    }
    for (const double written :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), -1.0}) {
        const auto decoded = readTree(edited(tree, {"library", "songs", "4", "duration"}, KeyedValue(written)));
        ASSERT_TRUE(decoded) << written;
        EXPECT_EQ(decoded->library.songs[4].duration(), 0) << written;
    }
    EXPECT_FALSE(readTree(edited(tree, {"savedAt"}, KeyedValue::date(std::numeric_limits<double>::infinity()))));

    Snapshot longQueue = snapshot;
    longQueue.upNext.clear();
    for (int i = 0; i < 5000; ++i) {
        longQueue.upNext.push_back(test::sampleTrack(i));
    }
    const auto decoded = readTree(longQueue.encode());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->upNext.size(), Snapshot::maxUpNext);
    EXPECT_EQ(decoded->upNext.back(), test::sampleTrack(199));
}

} // namespace
} // namespace qf
