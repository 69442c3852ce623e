/*
 * Tests RegularFile::open, which opens a path only when it names a regular file and otherwise
 * reports an Outcome and a refusal sentence. A temporary folder holds a plain file, a FIFO, and
 * symbolic links to each. Each case pairs a path and a link policy with the expected outcome, the
 * refusal text and whether a descriptor was opened. Links::follow judges a link by its target,
 * while Links::refuse turns down any link.
 */
#include "core/RegularFile.h"
#include "core/tests/TempDir.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qf {
namespace {

using Outcome = RegularFile::Outcome;
using Links = RegularFile::Links;

TEST(RegularFile, OpensOnlyARegularFileAndSaysWhyNot)
{
    const test::TempDir folder;
    const auto file = folder.path() / "file";
    std::ofstream(file) << "text";
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto link = folder.path() / "link";
    std::filesystem::create_symlink(file, link);
    const auto linkToFifo = folder.path() / "link-to-fifo";
    std::filesystem::create_symlink(fifo, linkToFifo);

    const struct {
        std::filesystem::path path;
        Links links;
        Outcome outcome;
        std::string refusal;
    } cases[] = {
        {file, Links::refuse, Outcome::opened, ""},
        {folder.path() / "missing", Links::refuse, Outcome::missing, ""},
        // Opening a FIFO for reading would wait for a writer: it is refused at once.
        {fifo, Links::follow, Outcome::notRegular, "it is not a regular file."},
        {folder.path(), Links::follow, Outcome::notRegular, "it is not a regular file."},
        {link, Links::follow, Outcome::opened, ""},
        {link, Links::refuse, Outcome::symbolicLink, "it is a symbolic link."},
        {linkToFifo, Links::follow, Outcome::notRegular, "it is not a regular file."},
    };
    for (const auto& expected : cases) {
        const RegularFile opened = RegularFile::open(expected.path, expected.links);
        EXPECT_EQ(opened.outcome(), expected.outcome) << expected.path;
        EXPECT_EQ(opened.refusal(), expected.refusal) << expected.path;
        EXPECT_EQ(opened.descriptor() >= 0, expected.outcome == Outcome::opened) << expected.path;
    }
    const RegularFile opened = RegularFile::open(file, Links::refuse);
    // info() exposes the stat data of the opened file; the four bytes of "text" give an st_size of
    // 4.
    EXPECT_EQ(opened.info().st_size, 4);
}

} // namespace
} // namespace qf
