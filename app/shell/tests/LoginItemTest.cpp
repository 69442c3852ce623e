/*
 * Tests the login item, which writes or removes a desktop autostart entry, through its Exec
 * quoting and through AppCommands. AppCommands performs toggleLoginItem and reports whether it is
 * checked. The toggle test works in a temporary directory whose folders, one with a space in its
 * name, do not exist yet. In the failure test a plain file stands where a folder should be, so the
 * write fails and the error must reach the store as a notice.
 */
#include "app/shell/LoginItem.h"
#include "app/shell/AppCommands.h"
#include "app/store/tests/StoreFakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qf {
namespace {

namespace fs = std::filesystem;

TEST(LoginItem, ExecValueQuotesThePathAsOneArgument)
{
    // Each path is wrapped in double quotes. Inside, $, " and ` get a backslash that is itself
    // doubled, one backslash becomes four, and % becomes %%. Spaces need no escape once the path
    // is quoted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/bin/quillfern", R"("/usr/bin/quillfern")"},
        {"/home/ann/My Apps/quillfern", R"("/home/ann/My Apps/quillfern")"},
        {"/opt/$HOME/\"q\"/`x`", R"("/opt/\\$HOME/\\"q\\"/\\`x\\`")"},
        {"/opt/back\\slash/100%/q", R"("/opt/back\\\\slash/100%%/q")"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(LoginItem::execValue(path), expected) << path;
    }
}

std::string readFile(const fs::path& path)
{
    // Binary mode keeps the bytes exactly as written, so the newline checks below see plain \n.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(LoginItem, ToggleWritesAndRemovesTheAutostartEntry)
{
    test::StoreRig rig;
    QTemporaryDir dir;
    // The path holds a space and folders that are missing so far, so the first toggle has to
    // create them.
    const fs::path entry = fs::path(dir.path().toStdString()) / "config dir" / "autostart" / "quillfern.desktop";
    AppCommands commands(*rig.store, {}, LoginItem(entry, "/home/ann/My Apps/quillfern"));

    // Unchecked at first, because no entry file exists yet.
    EXPECT_FALSE(commands.isChecked(AppCommand::toggleLoginItem));
    commands.perform(AppCommand::toggleLoginItem);
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_TRUE(commands.isChecked(AppCommand::toggleLoginItem));
    const std::string text = readFile(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    // The search includes the surrounding newlines, so the Exec line must be whole and quoted as
    // execValue quotes it.
    EXPECT_NE(text.find("\nExec=\"/home/ann/My Apps/quillfern\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;

    commands.perform(AppCommand::toggleLoginItem);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(commands.isChecked(AppCommand::toggleLoginItem));
    // A toggle that succeeds in both directions leaves no notice behind.
    EXPECT_FALSE(rig.store->state().notice.has_value());
}

TEST(LoginItem, FailedChangeBecomesANotice)
{
    test::StoreRig rig;
    QTemporaryDir dir;
    // A file where the autostart folder should be.
    const fs::path blocker = fs::path(dir.path().toStdString()) / "autostart";
    // The temporary ofstream writes one byte and closes at the end of the statement. That leaves a
    // regular file where the autostart folder must be created.
    std::ofstream(blocker) << "x";
    AppCommands commands(*rig.store, {}, LoginItem(blocker / "quillfern.desktop", "/usr/bin/quillfern"));

    commands.perform(AppCommand::toggleLoginItem);
    const auto notice = rig.store->state().notice;
    ASSERT_TRUE(notice.has_value());
    EXPECT_TRUE(notice->starts_with("Start at Login could not be changed. ")) << *notice;
    // The notice must run past its fixed opening, so some reason text follows it.
    EXPECT_GT(notice->size(), std::string("Start at Login could not be changed. ").size());
}

} // namespace
} // namespace qf
