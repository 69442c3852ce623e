/*
 * Checks where the ring folder goes. A runtime folder given as a string is used only when it is
 * absolute and has mode 0700. Otherwise, resolve falls back to quillfern-<euid> inside the
 * temporary folder, which it creates with mode 0700. It refuses that fallback, returning nullopt,
 * when the path is a symlink or is open to others.
 */
#include "app/milkdrop/MilkdropRingFolder.h"
#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace qf {
namespace {

TEST(MilkdropRingFolder, UsesAPrivateRuntimeFolderElseAPrivateFolderOfItsOwn)
{
    test::TempDir runtime, temporary;
    const std::filesystem::path own = temporary.path() / ("quillfern-" + std::to_string(::geteuid()));
    ::chmod(runtime.path().c_str(), 0700);
    EXPECT_EQ(MilkdropRingFolder::resolve(runtime.path().string(), temporary.path()), runtime.path());

    ::chmod(runtime.path().c_str(), 0755); // others may look in: not used
    EXPECT_EQ(MilkdropRingFolder::resolve(runtime.path().string(), temporary.path()), own);
    // A relative runtime path is never used.
    EXPECT_EQ(MilkdropRingFolder::resolve("relative/run", temporary.path()), own);
    EXPECT_EQ(MilkdropRingFolder::resolve("", temporary.path()), own);
    struct stat info {};
    ASSERT_EQ(::stat(own.c_str(), &info), 0);
    // The fallback folder must have been created private.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
}

TEST(MilkdropRingFolder, RefusesAPlantedLinkOrAnOpenFolderInTheTemporaryFolder)
{
    test::TempDir temporary, elsewhere;
    const std::filesystem::path own = temporary.path() / ("quillfern-" + std::to_string(::geteuid()));
    ::chmod(elsewhere.path().c_str(), 0700);
    // A symlink is refused even when it points at a private folder.
    std::filesystem::create_directory_symlink(elsewhere.path(), own);
    EXPECT_EQ(MilkdropRingFolder::resolve("", temporary.path()), std::nullopt);

    std::filesystem::remove(own);
    std::filesystem::create_directory(own);
    ::chmod(own.c_str(), 0777);
    EXPECT_EQ(MilkdropRingFolder::resolve("", temporary.path()), std::nullopt);
}

} // namespace
} // namespace qf
