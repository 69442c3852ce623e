/*
 * Tests how preset packs are checked, unpacked and downloaded. The name filter and the folder
 * check are called directly, and the size bounds are tested by unpacking ZIP archives built in
 * memory. Downloads go through a loopback HTTP server so that each failure message can be compared
 * word for word. The PresetDownload fixture owns a temporary folder, the server and a network
 * manager. Every result is an optional string: nullopt means success, and any text names what went
 * wrong.
 */
#include "app/milkdrop/MilkdropPresetPack.h"
#include "core/tests/TempDir.h"
#include "core/tests/TestZip.h"
#include "platform/musickit/tests/LoopbackServer.h"
#include "tests/support/Await.h"
#include "tests/support/EndlessServer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace qf {
namespace {

using test::bytesOf;
using test::TestZip;

// Reads in binary mode so the bytes compare exactly, with no line-ending translation.
std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lists only the names directly inside folder, not in its subfolders, so a test can check that
// nothing else was left behind; directory_iterator throws if folder is missing.
std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(MilkdropPresetPack, KeepsOnlyThePlainFileNameOfPresetEntries)
{
    // Each case maps an archive entry to its flat name, or to nullopt when it is refused. Leading
    // folders are dropped, including "../", and the extension matches in any letter case. Hidden
    // names, folder entries ending in either slash, other extensions, control characters including
    // DEL, and the empty name are all refused.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"presets/Artist - Name.MILK", "Artist - Name.MILK"},
        {"a/b/Deep.Milk", "Deep.Milk"},
        {"../../../escape.milk", "escape.milk"},
        {"plain.milk", "plain.milk"},
        {"presets/.hidden.milk", std::nullopt},
        {".milk", std::nullopt},
        {"presets/", std::nullopt},
        {"presets\\", std::nullopt},
        {"folder.milk/", std::nullopt},
        {"presets/readme.txt", std::nullopt},
        {"presets/bell\a.milk", std::nullopt},
        {"presets/line\nbreak.milk", std::nullopt},
        {"presets/del\x7f.milk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [entry, expected] : cases) {
        EXPECT_EQ(MilkdropPresetPack::unpackedName(entry), expected) << entry;
    }
}

TEST(MilkdropPresetPack, FindsPresetsInAnyLetterCaseButNotInSubFolders)
{
    test::TempDir folder;
    const auto presets = folder.path() / "presets";
    EXPECT_FALSE(MilkdropPresetPack::hasPresets(presets)); // missing
    // A folder whose name looks like a preset, a preset inside that folder, and a top-level
    // non-preset must all go uncounted.
    std::filesystem::create_directories(presets / "inner.milk");
    std::ofstream(presets / "notes.txt") << "x";
    std::ofstream(presets / "inner.milk" / "deep.milk") << "x";
    EXPECT_FALSE(MilkdropPresetPack::hasPresets(presets));
    // One top-level file with an upper-case extension is enough.
    std::ofstream(presets / "Loud.MILK") << "x";
    EXPECT_TRUE(MilkdropPresetPack::hasPresets(presets));
}

TEST(MilkdropPresetPack, RefusesPacksBeyondItsBounds)
{
    test::TempDir folder;
    TestZip many;
    // Using <= gives one entry more than maximumEntries, which is the smallest count that must be
    // refused.
    for (std::size_t i = 0; i <= MilkdropPresetPack::maximumEntries; ++i) {
        many.stored("p/" + std::to_string(i) + ".milk", {});
    }
    EXPECT_EQ(MilkdropPresetPack::unpack(many.bytes(), folder.path()), "the pack has more than 50000 entries");

    // Entries that claim more than the bound in all are refused before any is read.
    TestZip huge;
    for (int i = 0; i < 6; ++i) {
        // Each entry holds the four bytes of "tiny" but is declared at 48 MB, so six of them claim
        // 288 MB, which is past the 256 MB bound.
        huge.add({"p/big" + std::to_string(i) + ".milk", bytesOf("tiny"), 0, 0, 4, 48 * 1024 * 1024});
    }
    // This uses a separate target folder, so the first refusal leaves nothing in its way.
    EXPECT_EQ(MilkdropPresetPack::unpack(huge.bytes(), folder.path() / "huge"), "the pack unpacks to more than 256 MB");
}

class PresetDownload : public ::testing::Test {
protected:
    std::optional<std::string> download(const QUrl& url)
    {
        return test::await(MilkdropPresetPack::download(network, url, presets));
    }
    // Each connection serves a single request, so every download opens a fresh connection.
    PresetDownload() { server.server().set_keep_alive_max_count(1); }

    // Serves the body at a path of its own and returns its address.
    QUrl serve(const test::Bytes& body)
    {
        // A counter keeps paths apart within one test: the first call serves /pack-1.zip and the
        // next serves /pack-2.zip.
        const std::string path = "/pack-" + std::to_string(++served) + ".zip";
        // The handler captures body by value because it outlives this call.
        server.server().Get(path, [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(body.begin(), body.end()), "application/zip");
        });
        return server.baseURL().resolved(QUrl(QString::fromStdString(path)));
    }

    test::TempDir folder;
    // This folder sits two levels below the temporary folder and does not exist until a test or
    // the download creates it.
    std::filesystem::path presets = folder.path() / "Quillfern" / "MilkDrop Presets";
    test::LoopbackServer server;
    QNetworkAccessManager network;
    int served = 0;
};

TEST_F(PresetDownload, UnpacksThePresetsFlatAndTheLaterOfTwoNamesWins)
{
    std::filesystem::create_directories(presets);
    // An older file with the same name must be replaced.
    std::ofstream(presets / "Artist - Name.MILK") << "older";
    // The entries cover both stored and deflated data, a folder entry, a hidden preset, a text
    // file, and the same name appearing in two folders.
    const QUrl pack = serve(TestZip()
                                .stored("presets/", {})
                                .stored("presets/Artist - Name.MILK", bytesOf("first"))
                                .deflated("presets/.hidden.milk", bytesOf("hidden"))
                                .stored("presets/readme.txt", bytesOf("text"))
                                .deflated("other/Artist - Name.MILK", bytesOf("second"))
                                .deflated("other/Calm.milk", bytesOf("calm"))
                                .bytes());
    EXPECT_EQ(download(pack), std::nullopt);
    EXPECT_EQ(namesIn(presets), (std::set<std::string>{"Artist - Name.MILK", "Calm.milk"})); // no leftovers
    EXPECT_EQ(contents(presets / "Artist - Name.MILK"), "second");
    EXPECT_EQ(contents(presets / "Calm.milk"), "calm");
}

TEST_F(PresetDownload, NamesWhatWentWrong)
{
    // No handler is registered for this path, so the server answers with an error status.
    EXPECT_EQ(download(server.baseURL().resolved(QUrl("/missing.zip"))), "the server said no");

    EXPECT_EQ(download(serve(bytesOf("<html>not a pack</html>"))),
              "the pack is not a ZIP archive that can be read (notAnArchive)");
    // The archive can be read, but its only preset-like entry is hidden, so it counts as having no
    // presets.
    EXPECT_EQ(download(serve(TestZip().stored("readme.txt", bytesOf("no presets")).stored("x/.a.milk", {}).bytes())),
              "the pack had no presets");

    QUrl closed;
    {
        // The server is destroyed when this block ends, so connecting to its port is refused.
        test::LoopbackServer gone;
        closed = gone.baseURL().resolved(QUrl("/pack.zip"));
    }
    EXPECT_EQ(download(closed), "Connection refused");

    // A pack that never ends is refused past the cap, and its connection closes.
    test::EndlessServer endless;
    EXPECT_EQ(download(QUrl(endless.url("/endless.zip"))), "the pack is larger than 128 MB");
    // Waiting for the end and then checking who closed shows that the download dropped the
    // connection instead of reading on.
    ASSERT_TRUE(endless.waitForEnd());
    EXPECT_TRUE(endless.closedByClient());

    // A pack that comes a byte at a time is given up at its time limit, and its connection closes.
    EXPECT_TRUE(test::EndlessServer::closesAtItsDeadline(1, [&](const std::vector<test::EndlessServer*>& servers,
                                                                std::chrono::milliseconds deadline) {
        // Here the deadline is passed to download explicitly, and closesAtItsDeadline checks that
        // the connection closed.
        EXPECT_EQ(
            test::await(MilkdropPresetPack::download(network, QUrl(servers[0]->url("/slow.zip")), presets, deadline)),
            "the pack did not arrive in time");
    }));

    std::filesystem::remove_all(presets);
    // A regular file in the folder's place makes creating the folder fail.
    std::ofstream(presets) << "a file where the folder belongs";
    const std::optional<std::string> noFolder = download(serve(TestZip().stored("a.milk", bytesOf("a")).bytes()));
    ASSERT_TRUE(noFolder);
    // An rfind at position 0 matches only when the message starts with this text.
    EXPECT_EQ(noFolder->rfind("the presets folder could not be created", 0), 0U) << *noFolder;
}

TEST(MilkdropPresetPackURL, ComesFromTheEnvironmentWhenItNamesAnOrigin)
{
    // An http origin is accepted, and the pack's path is appended to it.
    qputenv("QUILLFERN_MILKDROP_PRESETS_BASE_URL", "http://127.0.0.1:8123");
    EXPECT_EQ(
        MilkdropPresetPack::packURL(),
        QUrl("http://127.0.0.1:8123/projectM-visualizer/presets-cream-of-the-crop/archive/refs/heads/master.zip"));
    // A file URL names no origin the pack may come from, so no URL is given.
    qputenv("QUILLFERN_MILKDROP_PRESETS_BASE_URL", "file:///etc");
    EXPECT_EQ(MilkdropPresetPack::packURL(), std::nullopt);
    qunsetenv("QUILLFERN_MILKDROP_PRESETS_BASE_URL");
    // With the variable unset, the default host is used.
    EXPECT_EQ(MilkdropPresetPack::packURL()->host(), "github.com");
}

} // namespace
} // namespace qf
