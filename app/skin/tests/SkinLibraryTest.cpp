/*
 * Tests the skin library: loading a file keeps a copy at its stored path that a fresh library
 * restores, while a missing, damaged or blocking copy restores nothing without a word. A refused
 * file or a failed save raises exactly one alert and leaves both the current skin and the kept
 * copy as they were, and clearing sends the copy to the trash or deletes it. Each test works
 * through a LibraryRig in its own temporary folder that counts change notifications and collects
 * alert texts; every asynchronous library call is awaited before anything is checked.
 */
#include "app/skin/SkinLibrary.h"

#include "app/skin/tests/GeneratedSkin.h"
#include "core/tests/TempDir.h"
#include "tests/support/Await.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::Bytes;
using test::GeneratedSkin;

// Shared by the refused-file case and the oversize case, which both expect this text.
const QString notAnArchiveText = QStringLiteral("It is not a .wsz file. A classic skin is a zip of bitmaps.");

// A library keeping its copy in a fresh folder, counting its changes and alerts.
struct LibraryRig {
    // A copy kept in this rig's own folder unless another rig's is given.
    explicit LibraryRig(const QString& storedPath = {})
        : library(storedPath.isEmpty() ? QString::fromStdString((scratch.path() / "app-data" / "skin.wsz").string())
                                       : storedPath,
                  [this](const QString& text) { alerts.push_back(text); })
    {
        // Counts each change notification so a test can tell whether the current skin was
        // replaced.
        library.onChange = [this] { ++changes; };
    }

    QString write(const std::string& name, const Bytes& bytes)
    {
        const QString path = QString::fromStdString((scratch.path() / name).string());
        writeFile(path, bytes);
        return path;
    }

    static void writeFile(const QString& path, const Bytes& bytes)
    {
        // Creates parent folders so a stored path in a fresh app-data folder can be written; a
        // failed open returns from this function through the assertion.
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }

    QByteArray stored() const
    {
        QFile file(library.storedPath());
        // Empty when no copy exists, which is what an unwritten copy compares to.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before library, so the folder exists before the library's initialiser reads its
    // path.
    test::TempDir scratch;
    std::vector<QString> alerts;
    int changes = 0;
    SkinLibrary library;
};

TEST(SkinLibraryTest, ChoosingASkinKeepsACopyThatTheNextLaunchRestores)
{
    LibraryRig first;
    const Bytes archive = GeneratedSkin::archive();
    test::await(first.library.load(first.write("classic.wsz", archive)));

    ASSERT_TRUE(first.library.current());
    // A loaded skin is named after its file; the restored copy below is named "Saved".
    EXPECT_EQ(first.library.current()->name(), "classic");
    EXPECT_EQ(first.changes, 1);
    EXPECT_TRUE(first.alerts.empty());
    EXPECT_EQ(first.stored(), QByteArray(reinterpret_cast<const char*>(archive.data()), qsizetype(archive.size())));

    // A second rig on the first's stored path stands for the next launch.
    LibraryRig next(first.library.storedPath());
    test::await(next.library.restore());
    ASSERT_TRUE(next.library.current());
    EXPECT_EQ(next.library.current()->name(), "Saved");
    EXPECT_EQ(next.changes, 1);

    // With a skin current, restoring reads nothing and changes nothing.
    const auto restored = next.library.current();
    QFile::remove(next.library.storedPath());
    test::await(next.library.restore());
    EXPECT_EQ(next.library.current(), restored);
    EXPECT_EQ(next.changes, 1);
}

TEST(SkinLibraryTest, AMissingOrDamagedCopyRestoresNoSkinQuietly)
{
    LibraryRig missing;
    test::await(missing.library.restore());
    EXPECT_FALSE(missing.library.current());

    LibraryRig damaged;
    Bytes cut = GeneratedSkin::archive();
    // Dropping the last 30 bytes damages the end of the archive.
    cut.resize(cut.size() - 30);
    LibraryRig::writeFile(damaged.library.storedPath(), cut);
    test::await(damaged.library.restore());
    EXPECT_FALSE(damaged.library.current());

    // A FIFO in the copy's place would hold the read for ever.
    LibraryRig fifo;
    QDir().mkpath(QFileInfo(fifo.library.storedPath()).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.library.storedPath()).constData(), 0600), 0);
    test::await(fifo.library.restore());
    EXPECT_FALSE(fifo.library.current());

    // None of the three counts a change or raises an alert.
    for (const LibraryRig* rig : {&missing, &damaged, &fifo}) {
        EXPECT_EQ(rig->changes, 0);
        EXPECT_TRUE(rig->alerts.empty());
    }
}

struct RefusedCase {
    std::string label;
    Bytes bytes;
    QString alert;
};

Bytes hostileMainSheet()
{
    // A bitmap header that promises 60000 by 60000 pixels: refused before any pixel is decoded.
    QImage small(2, 2, QImage::Format_RGB32);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "BMP");
    // Writes a little-endian 32-bit value; the two calls overwrite the header's width and height.
    const auto put32 = [&](int offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bmp[offset + i] = static_cast<char>(value >> (8 * i));
        }
    };
    put32(18, 60000);
    put32(22, 60000);
    // A refused main sheet counts as missing, so the expected alert is that no bitmaps were found.
    return test::TestZip()
        .stored("main.bmp", Bytes(bmp.begin(), bmp.end()))
        .deflated("text.bmp", GeneratedSkin::png(GeneratedSkin::text()))
        .bytes();
}

TEST(SkinLibraryTest, ARefusedFileShowsTheAlertAndTheSkinInUseStays)
{
    Bytes moved = GeneratedSkin::archive();
    // The directory's offset points past the end of the file.
    moved[moved.size() - 6] = 0xFF;
    moved[moved.size() - 5] = 0xFF;
    const std::vector<RefusedCase> cases{
        {"text.wsz", test::bytesOf("just some words"), notAnArchiveText},
        {"modern.wsz", test::TestZip().stored("skin.xml", test::bytesOf("<skin/>")).bytes(),
         QStringLiteral("This is a modern Winamp skin. Quillfern draws classic Winamp 2 skins only.")},
        {"nothing.wsz", test::TestZip().stored("readme.txt", test::bytesOf("hi")).bytes(),
         QStringLiteral("No skin bitmaps were found inside.")},
        {"huge-sheet.wsz", hostileMainSheet(), QStringLiteral("No skin bitmaps were found inside.")},
        {"moved.wsz", moved, QStringLiteral("The archive is damaged: truncated.")},
    };
    // Each case first loads a good skin, so a single change counted afterwards means the refused
    // file changed nothing, and the stored bytes must match those kept.
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.label);
        LibraryRig rig;
        test::await(rig.library.load(rig.write("before.wsz", GeneratedSkin::archive())));
        const auto before = rig.library.current();
        const QByteArray kept = rig.stored();

        test::await(rig.library.load(rig.write(refused.label, refused.bytes)));

        ASSERT_EQ(rig.alerts.size(), 1u);
        EXPECT_EQ(rig.alerts.front(), refused.alert);
        EXPECT_EQ(rig.library.current(), before);
        EXPECT_EQ(rig.changes, 1);
        EXPECT_EQ(rig.stored(), kept);
    }
}

TEST(SkinLibraryTest, AFileOverSixtyFourMebibytesIsRefusedUnread)
{
    LibraryRig rig;
    // A valid skin padded past 64 MiB by an entry the reader never opens: it would load if read.
    const QString path = rig.write(
        "padded.wsz", GeneratedSkin::zip().stored("padding.bin", Bytes(SkinLibrary::maxArchiveBytes, 0)).bytes());

    test::await(rig.library.load(path));

    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts.front(), notAnArchiveText);
    EXPECT_FALSE(rig.library.current());
    // No copy is written and nothing changes for an oversize file.
    EXPECT_FALSE(QFile::exists(rig.library.storedPath()));
    EXPECT_EQ(rig.changes, 0);
}

TEST(SkinLibraryTest, AFileOfExactlySixtyFourMebibytesLoads)
{
    LibraryRig rig;
    // Measures the archive's overhead with an empty padding entry; a stored entry then grows the
    // file byte for byte, so the padded archive is exactly the limit, showing the limit is
    // inclusive.
    const std::size_t unpadded = GeneratedSkin::zip().stored("padding.bin", {}).bytes().size();
    const Bytes padded =
        GeneratedSkin::zip()
            .stored("padding.bin", Bytes(static_cast<std::size_t>(SkinLibrary::maxArchiveBytes) - unpadded, 0))
            .bytes();
    ASSERT_EQ(padded.size(), static_cast<std::size_t>(SkinLibrary::maxArchiveBytes));

    test::await(rig.library.load(rig.write("full.wsz", padded)));

    // The message is built only on failure, when alerts is non-empty, so front() is only read
    // then.
    EXPECT_TRUE(rig.alerts.empty()) << rig.alerts.front().toStdString();
    EXPECT_TRUE(rig.library.current());
}

// Caps the size of any file this process writes, as a full disk would, while it lives: a write
// that crosses the cap is cut short, and the signal the kernel sends for it is ignored.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        // Saves the limit to put back later; only the soft limit is lowered below.
        getrlimit(RLIMIT_FSIZE, &before_);
        // Ignoring the signal makes an oversize write come back short instead of ending the
        // process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = before_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        // Puts back the limit and then the handler, in reverse of the constructor's order.
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit before_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(SkinLibraryTest, ACopyThatCannotBeSavedSaysWhyAndTheSkinInUseStays)
{
    LibraryRig rig;
    test::await(rig.library.load(rig.write("before.wsz", GeneratedSkin::archive())));
    const auto before = rig.library.current();
    const QByteArray kept = rig.stored();
    // One mebibyte of padding is well past the 64 KiB cap, so saving its copy is cut short.
    const QString padded =
        rig.write("padded.wsz", GeneratedSkin::zip().stored("padding.bin", Bytes(1024 * 1024, 0)).bytes());
    {
        // The cap lasts only for this load, so the second load below fails for another reason.
        const FileSizeCap cap(64 * 1024);
        test::await(rig.library.load(padded));
    }
    // The earlier copy survives the failed save unchanged.
    EXPECT_EQ(rig.stored(), kept);
    // A folder where the copy belongs.
    std::filesystem::remove(rig.library.storedPath().toStdString());
    std::filesystem::create_directories(rig.library.storedPath().toStdString());
    test::await(rig.library.load(padded));

    // The first alert is the full-disk text; the second carries the system's reason between the
    // fixed start and end, which are all that is checked.
    ASSERT_EQ(rig.alerts.size(), 2u);
    const QString where = QStringLiteral("The skin could not be saved to %1: ").arg(rig.library.storedPath());
    const QString full = where + "it could not be written whole, so the disk may be full. Make room on it, then "
                                 "choose the skin again.";
    EXPECT_EQ(rig.alerts[0].toStdString(), full.toStdString());
    EXPECT_TRUE(rig.alerts[1].startsWith(where)) << rig.alerts[1].toStdString();
    EXPECT_TRUE(rig.alerts[1].endsWith(". Check that the folder can be written to, then choose the skin again."))
        << rig.alerts[1].toStdString();
    EXPECT_EQ(rig.library.current(), before);
    // Only the first good load counted a change.
    EXPECT_EQ(rig.changes, 1);
}

// A write cut short sets no error of its own and is named as a disk that may be full; one that
// stops with an error, at any point, gives that error as the reason.
TEST(SkinLibraryTest, TheCopyFailureTextFollowsHowTheWriteStopped)
{
    const QString keepAt = QStringLiteral("/home/someone/.local/share/skin.wsz");
    const QString where = QStringLiteral("The skin could not be saved to /home/someone/.local/share/skin.wsz: ");
    const QString full = where + QStringLiteral("it could not be written whole, so the disk may be full. Make room "
                                                "on it, then choose the skin again.");
    const QString reason =
        where + QStringLiteral("Reason. Check that the folder can be written to, then choose the skin again.");
    struct Case {
        const char* what;
        qint64 written;
        QFileDevice::FileError error;
        QString text;
    };
    // Written -1 with an open error, 400 of 1000 with a write error, and 1000 with a rename error
    // all give the reason text; only 400 of 1000 with no error names a full disk.
    for (const auto& c : std::vector<Case>{
             {"not opened", -1, QFileDevice::OpenError, reason},
             {"cut short", 400, QFileDevice::NoError, full},
             {"cut short with an error", 400, QFileDevice::WriteError, reason},
             {"written, not committed", 1000, QFileDevice::RenameError, reason},
         }) {
        EXPECT_EQ(
            SkinLibrary::copyFailureText(keepAt, c.written, 1000, c.error, QStringLiteral("Reason")).toStdString(),
            c.text.toStdString())
            << c.what;
    }
}

TEST(SkinLibraryTest, ClearingForgetsTheSkinAndItsCopy)
{
    LibraryRig rig;
    // The desktop trash of this test's own folder, never the user's.
    const auto data = rig.scratch.path() / "data";
    std::filesystem::create_directories(data);
    // The trash lives under the data folder, so it lands in data/Trash/files as checked below.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
    test::await(rig.library.load(rig.write("classic.wsz", GeneratedSkin::archive())));

    rig.library.clear();
    EXPECT_FALSE(rig.library.current());
    // Two changes: the load and the clear.
    EXPECT_EQ(rig.changes, 2);
    EXPECT_FALSE(QFile::exists(rig.library.storedPath()));
    EXPECT_TRUE(std::filesystem::exists(data / "Trash" / "files" / "skin.wsz"));

    // Without a copy, clearing still tells the listener.
    rig.library.clear();
    EXPECT_EQ(rig.changes, 3);
    // A fresh library on the same path finds no copy to restore.
    LibraryRig next(rig.library.storedPath());
    test::await(next.library.restore());
    EXPECT_FALSE(next.library.current());
    qunsetenv("XDG_DATA_HOME");
}

TEST(SkinLibraryTest, WithoutATrashClearingRemovesTheCopy)
{
    LibraryRig rig;
    // A data folder that cannot be made: it would lie inside a plain file.
    rig.write("plain-file", test::bytesOf("x"));
    // A data folder under a plain file cannot be created, so there is no trash to move the copy
    // to.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((rig.scratch.path() / "plain-file" / "data").string()));
    test::await(rig.library.load(rig.write("classic.wsz", GeneratedSkin::archive())));
    // Noting whether the folder already existed keeps an earlier stray one from failing the check
    // below.
    const bool strayTrashBefore = QDir::current().exists(QStringLiteral("files"));

    // Without a trash, clearing deletes the copy outright.
    rig.library.clear();
    EXPECT_FALSE(QFile::exists(rig.library.storedPath()));
    EXPECT_EQ(QDir::current().exists(QStringLiteral("files")), strayTrashBefore)
        << "nothing lands in the working folder";
    LibraryRig next(rig.library.storedPath());
    test::await(next.library.restore());
    EXPECT_FALSE(next.library.current());
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace qf
