/*
 * Writes the local folder planned for a demo account into a temporary directory and reads every
 * file back with TagLib. It also checks that writing into a path that cannot become a folder
 * throws LocalFolderWriter::Error.
 */
#include "tools/fixture-api/LocalFolderWriter.h"
#include "tools/fixture-api/account/LocalFolderPlan.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cmath>

namespace qf::fixture {
namespace {

// The files must read back, through the same tag library the player scans with, as the plan
// says: otherwise the player would not find them in place of the library songs.
TEST(LocalFolderWriter, writesTaggedFilesWhoseWholeSecondDurationsMatchThePlan)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto account = DemoAccount::generate(1, 600);
    LocalFolderWriter::write(account, folder.path().toStdString());
    for (const auto& file : LocalFolderPlan::plan(account)) {
        const auto path = folder.path().toStdString() + "/" + file.relativePath;
        // true asks TagLib to read audio properties, at Average accuracy, so the length can be
        // compared.
        TagLib::FileRef reference(path.c_str(), true, TagLib::AudioProperties::Average);
        ASSERT_FALSE(reference.isNull()) << path;
        ASSERT_NE(reference.tag(), nullptr) << path;
        EXPECT_EQ(reference.tag()->title().to8Bit(true), file.title) << path;
        EXPECT_EQ(reference.tag()->artist().to8Bit(true), file.artist) << path;
        EXPECT_EQ(reference.tag()->album().to8Bit(true), file.album) << path;
        EXPECT_EQ(reference.tag()->track(), static_cast<unsigned>(file.trackNumber)) << path;
        const auto seconds = reference.audioProperties()->lengthInMilliseconds() / 1000.0;
        // The length is rounded to the nearest second so it can be compared with the plan's
        // whole-second durations.
        EXPECT_EQ(std::lround(seconds), file.seconds) << path << " lasts " << seconds << " s";
    }
}

TEST(LocalFolderWriter, reportsAFolderThatCannotBeCreated)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A plain file stands where a directory would be needed, so creating blocked/inside has to
    // fail.
    const auto blocked = folder.filePath("file").toStdString();
    ASSERT_TRUE(QFile(QString::fromStdString(blocked)).open(QIODevice::WriteOnly));
    EXPECT_THROW(LocalFolderWriter::write(DemoAccount::generate(1, 600), blocked + "/inside"),
                 LocalFolderWriter::Error);
}

} // namespace
} // namespace qf::fixture
