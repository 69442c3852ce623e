/*
 * Checks that MilkdropChildModule::load walks its candidate paths in order, passing over one that
 * does not exist to reach the built child module. When nothing fits, the result has a null entry
 * and an error that names the missing path, or says that a library which loaded is not a MilkDrop
 * module.
 */
#include "app/milkdrop/MilkdropChildModule.h"
#include "core/tests/TempDir.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(MilkdropChildModule, LoadsTheFirstCandidateThatIsTheModule)
{
    const test::TempDir folder;
    const std::string missing = (folder.path() / "missing.so").string();
    // The first candidate does not exist, so a non-null entry shows that load went on to the
    // second.
    const MilkdropChildModule::Result result = MilkdropChildModule::load({missing, QF_MILKDROP_CHILD_MODULE});
    EXPECT_NE(result.entry, nullptr) << result.error;
    // The built module must also be the last of the default candidates.
    EXPECT_EQ(MilkdropChildModule::candidates().back(), QF_MILKDROP_CHILD_MODULE);
}

TEST(MilkdropChildModule, WithoutTheModuleSaysWhy)
{
    const test::TempDir folder;
    const std::string missing = (folder.path() / "missing.so").string();
    const MilkdropChildModule::Result absent = MilkdropChildModule::load({missing});
    EXPECT_EQ(absent.entry, nullptr);
    EXPECT_NE(absent.error.find(missing), std::string::npos) << absent.error;

    // A library that loads but is another one is not run.
    const MilkdropChildModule::Result other = MilkdropChildModule::load({QF_FAKE_PROJECTM});
    EXPECT_EQ(other.entry, nullptr);
    EXPECT_NE(other.error.find("not a MilkDrop module"), std::string::npos) << other.error;

    // An empty list of candidates yields no entry.
    EXPECT_EQ(MilkdropChildModule::load({}).entry, nullptr);
}

} // namespace
} // namespace qf
