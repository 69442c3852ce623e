/*
 * Runs the shots self-test, which is told to write its screen pictures into a temporary folder,
 * and checks its SELFTEST line and the files it leaves. One test expects six real, non-uniform
 * PNGs and nothing else in the folder, copying each into the build folder. The other blocks every
 * picture path with a folder and expects a failed "0 of 6" check, so stale entries can't pass for
 * fresh pictures.
 */
#include "tests/support/QuillfernRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf::test {
namespace {

// The six screen names, which are also the PNG file names. The expected "6 of 6" and the final
// file count both follow from this list.
const QStringList screens{"home", "library", "albums", "search", "now-playing", "shortcuts"};

QuillfernRun::Outcome shots(const QString& folder, const FixtureServer& server)
{
    // The folder follows --shots, and "SELFTEST " is given as the start of the result line.
    return QuillfernRun::untilLine(
        {QStringLiteral("--selftest"), QStringLiteral("shots"), QStringLiteral("--shots"), folder}, "SELFTEST ",
        server);
}

QString onlyCheck(const QuillfernRun::Outcome& outcome)
{
    const QJsonArray checks = outcome.result.value(QLatin1String("checks")).toArray();
    // Empty unless there is exactly one check, so a comparison against the expected text fails
    // instead of matching some other check.
    return checks.size() == 1 ? checks.first().toObject().value(QLatin1String("check")).toString() : QString();
}

// Compares every pixel with the top-left one and stops at the first difference; true means the
// picture is a single colour.
bool uniform(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

// Kept in the build folder, so a developer can open the pictures of the last run; each is
// replaced whole, so runs side by side never leave a torn one.
void keep(const QString& picture, const QString& name)
{
    // The folder comes from the QF_SCREENSHOTS_FOLDER build macro and is made first, since the
    // save would fail in a missing folder.
    QDir().mkpath(QStringLiteral(QF_SCREENSHOTS_FOLDER));
    QFile source(picture);
    QSaveFile kept(QDir(QStringLiteral(QF_SCREENSHOTS_FOLDER)).filePath(name + QStringLiteral(".png")));
    // If either file can't be opened, nothing is kept and the test still passes. Uncommitted
    // QSaveFile data is discarded, never left half-written.
    if (source.open(QIODevice::ReadOnly) && kept.open(QIODevice::WriteOnly)) {
        kept.write(source.readAll());
        kept.commit();
    }
}

TEST(ShotsSelfTestRun, WritesAPictureOfEachOfTheSixScreens)
{
    const FixtureServer server;
    const QTemporaryDir folder;
    // The temporary folder and everything in it go away when the test ends.
    ASSERT_TRUE(folder.isValid());
    const QuillfernRun::Outcome outcome = shots(folder.path(), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    EXPECT_EQ(onlyCheck(outcome), "wrote 6 of 6 screens") << outcome.explained();

    for (const QString& name : screens) {
        const QString path = QDir(folder.path()).filePath(name + QStringLiteral(".png"));
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        // A width above 300 pixels rules out a tiny or empty render.
        EXPECT_GT(picture.width(), 300) << name.toStdString();
        EXPECT_FALSE(uniform(picture)) << name.toStdString() << " is one colour";
        // Copied only after its checks pass. A failed ASSERT above ends the test, so later screens
        // aren't kept either.
        keep(path, name);
    }
    // Only the pictures and nothing half-written is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), screens.size());
}

TEST(ShotsSelfTestRun, PicturesFromAnEarlierRunDoNotCount)
{
    const FixtureServer server;
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder in the way of each picture: the entries are there, but nothing can be written over them.
    for (const QString& name : screens) {
        // mkdir fails if the name already exists, which would leave the later check untested.
        ASSERT_TRUE(QDir(folder.path()).mkdir(name + QStringLiteral(".png")));
    }
    const QuillfernRun::Outcome outcome = shots(folder.path(), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    // With every path blocked nothing could be written, so the count must be 0 and the run must
    // fail.
    EXPECT_EQ(onlyCheck(outcome), "wrote 0 of 6 screens") << outcome.explained();
}

} // namespace
} // namespace qf::test
