/*
 * Tests media library scanning against a real folder holding tones encoded by ffmpeg, a non-audio
 * file with an audio extension, a non-audio image and a symlink pointing back up the tree. Each
 * test builds a fresh library over the same folder and cache path, so a later scan sees what an
 * earlier one cached. To tell cache hits from fresh reads, the tests overwrite a file's bytes
 * while restoring its exact size and modification time.
 */
#include "platform/medialibrary/MediaLibrary.h"
#include "tests/support/EndsWithTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace qf {
namespace {

// Writes a one-second tone with the given tags through the ffmpeg tool.
void writeTone(const QString& path, const QStringList& metadata, const QString& format = {})
{
    // The lavfi sine source produces one second of a 440 Hz tone, so no input file is needed.
    QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
    for (const QString& pair : metadata) {
        arguments << "-metadata" << pair;
    }
    // An explicit container format overrides the one ffmpeg would pick from the path's extension;
    // SetUp uses it for the .m4p file.
    if (!format.isEmpty()) {
        arguments << "-f" << format;
    }
    arguments << path;
    QProcess ffmpeg;
    test::endsWithTest(ffmpeg);
    ffmpeg.start("ffmpeg", arguments);
    // Waits at most 60 seconds; a timeout or a nonzero exit fails the test and prints ffmpeg's
    // error output.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads the nanosecond modification time so it can be restored exactly after a file is rewritten.
struct timespec modificationTime(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

void setModificationTime(const QString& path, struct timespec time)
{
    // utimensat takes the access time and then the modification time; both are set to the same
    // value.
    struct timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class MediaLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        music = root.filePath("Music");
        ASSERT_TRUE(QDir().mkpath(music + "/Artist/Album"));
        writeTone(music + "/Artist/Album/01 Tagged.mp3",
                  {"title=Morning Light", "artist=Ané Brun", "album=Rooms", "track=3"});
        writeTone(music + "/Artist/Album/02 Lossless.flac", {"title=Evening", "artist=Ané Brun"});
        writeTone(music + "/Untitled.m4a", {});
        writeTone(music + "/Bought.m4p", {"title=Protected"}, "mp4");
        // Bytes that are not audio but carry an audio extension: the scan must leave this file
        // out.
        writeBytes(music + "/Broken.mp3", QByteArray(4096, 'x'));
        writeBytes(music + "/cover.jpg", QByteArray(16, 'y'));
        // A link back up the tree must not make the scan loop.
        ASSERT_EQ(::symlink("..", QFile::encodeName(music + "/Artist/Album/up").constData()), 0);
    }

    MediaLibrary library() const
    {
        return MediaLibrary(QFile::encodeName(music).toStdString(),
                            QFile::encodeName(root.filePath("cache/scan.cbor")).toStdString());
    }

    static std::vector<std::string> titles(const std::vector<MediaLibrary::Item>& items)
    {
        std::vector<std::string> result;
        for (const auto& item : items) {
            result.push_back(item.title);
        }
        return result;
    }

    QTemporaryDir root;
    QString music;
};

TEST_F(MediaLibraryTest, ReadsTagsOfEveryAudioFileOnceInPathOrder)
{
    auto items = library().allMediaItems();

    // The files are listed in path order. The untagged Untitled.m4a takes its title from its file
    // name without the extension, and the symlink "up" adds no duplicates.
    ASSERT_EQ(titles(items), (std::vector<std::string>{"Morning Light", "Evening", "Protected", "Untitled"}));
    const auto& tagged = items[0];
    EXPECT_EQ(tagged.mediaKind, MediaLibrary::MediaKind::song);
    EXPECT_EQ(tagged.locationType, MediaLibrary::LocationType::file);
    EXPECT_FALSE(tagged.isDRMProtected);
    EXPECT_EQ(tagged.artistName, "Ané Brun");
    EXPECT_EQ(tagged.albumTitle, "Rooms");
    EXPECT_EQ(tagged.trackNumber, 3);
    // Encoded length varies a little, so the duration only has to fall within 100 ms of one
    // second.
    EXPECT_NEAR(static_cast<double>(tagged.totalTime), 1000.0, 100.0);
    ASSERT_TRUE(tagged.addedDate.has_value());
    EXPECT_GT(*tagged.addedDate, 7e8); // after 2023, in seconds since 2001
    // The space in the file name is percent-encoded as %20 in the location.
    EXPECT_EQ(tagged.location, "file://" + QFile::encodeName(music).toStdString() + "/Artist/Album/01%20Tagged.mp3");

    // The FLAC file has no album or track tag, so its album is absent and its track number is 0.
    EXPECT_EQ(items[1].albumTitle, std::nullopt);
    EXPECT_EQ(items[1].trackNumber, 0);
    // The .m4p file is a plain MP4 written by ffmpeg, so it is reported as protected on the
    // strength of its extension alone.
    EXPECT_TRUE(items[2].isDRMProtected);
    EXPECT_EQ(items[3].artistName, std::nullopt);
}

TEST_F(MediaLibraryTest, UnchangedFilesComeFromTheCache)
{
    ASSERT_EQ(library().allMediaItems().size(), 4u);

    // Same size and time, but no longer audio: only a cache hit can still list it.
    QString tagged = music + "/Artist/Album/01 Tagged.mp3";
    struct timespec time = modificationTime(tagged);
    qint64 size = QFileInfo(tagged).size();
    // Overwrites the file with the same number of bytes, so its size is unchanged.
    writeBytes(tagged, QByteArray(size, 'z'));
    setModificationTime(tagged, time);
    EXPECT_EQ(titles(library().allMediaItems()).front(), "Morning Light");

    // Moving the time by ten seconds changes the cache key. The file is then read again, fails as
    // audio and drops out, which leaves "Evening" first.
    time.tv_sec += 10;
    setModificationTime(tagged, time);
    EXPECT_EQ(titles(library().allMediaItems()).front(), "Evening");
}

// A file name is bytes, not necessarily text: its location and its cache entry keep them.
TEST_F(MediaLibraryTest, ANameThatIsNotTextIsLocatedAndCachedByItsBytes)
{
    const QByteArray folder = QFile::encodeName(music);
    // The appended byte must show up as %FF in the location.
    const QByteArray name = folder + "/Untitled\xff.m4a";
    ASSERT_EQ(::rename((folder + "/Untitled.m4a").constData(), name.constData()), 0);
    const std::string location = "file://" + folder.toStdString() + "/Untitled%FF.m4a";
    const auto listed = [&] {
        const auto items = library().allMediaItems();
        return std::count_if(items.begin(), items.end(), [&](const auto& item) { return item.location == location; });
    };
    ASSERT_EQ(listed(), 1);

    // Same size and time, but no longer audio: only a cache hit can still list it.
    struct stat info {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    const QByteArray garbage(info.st_size, 'z');
    // POSIX calls on the raw byte name keep the exact name; the QString helpers above are not used
    // here.
    const int descriptor = ::open(name.constData(), O_WRONLY | O_TRUNC);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(::write(descriptor, garbage.constData(), garbage.size()), garbage.size());
    ::close(descriptor);
    struct timespec times[2] = {info.st_mtim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    EXPECT_EQ(listed(), 1);
}

TEST_F(MediaLibraryTest, CorruptedCacheIsIgnoredAndReplaced)
{
    auto expected = library().allMediaItems();
    QString cache = root.filePath("cache/scan.cbor");
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 64);
    // A braced list is evaluated left to right, so the half-length copy is taken before replace
    // changes bytes in place.
    for (QByteArray damaged : {bytes.left(bytes.size() / 2), QByteArray("\xbf\xff\x7a\x00", 4),
                               bytes.replace(40, 8, "\xff\xff\xff\xff\xff\xff\xff\xff")}) {
        writeBytes(cache, damaged);
        // Each damaged cache must give exactly the items of the first scan.
        EXPECT_EQ(library().allMediaItems(), expected);
    }
}

TEST(MediaLibraryFolderTest, MissingOrNonFolderGivesEmptyList)
{
    QTemporaryDir root;
    writeBytes(root.filePath("plain.mp3"), "not a folder");
    // A path that does not exist and a path to a regular file both count as having no folder.
    for (const char* name : {"missing", "plain.mp3"}) {
        MediaLibrary library(QFile::encodeName(root.filePath(name)).toStdString(),
                             QFile::encodeName(root.filePath("scan.cbor")).toStdString());
        EXPECT_TRUE(library.allMediaItems().empty()) << name;
    }
}

} // namespace
} // namespace qf
