#include "app/store/MusicServiceAdapter.h"
#include "app/store/tests/StoreFakes.h"
#include "platform/musickit/MusicAuthorization.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/musickit/tests/OwnTokensFolder.h"
#include "tests/support/FixtureServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::FixtureServer;
using test::song;
using test::waitUntil;

// The store over the real music service, against a fixture account with the given faults; the
// tokens come from a tokens file in a configuration folder of the test's own.
class FixtureRig {
public:
    FixtureRig(const QStringList& faults, const QByteArray& musicUserToken = "demo-user-token") : fixture(faults)
    {
        QStandardPaths::setTestModeEnabled(false);
        test::useOwnTokensFolder(config);
        // The browser sign-in's forwarding page goes there.
        qputenv("XDG_RUNTIME_DIR", config.path().toUtf8());
        QCoreApplication::setOrganizationName("tolvane");
        QCoreApplication::setApplicationName("QuillfernTests");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path() + "/settings");
        writeTokens(R"({"developerToken": "demo-developer-token", "musicUserToken": ")" + musicUserToken + R"("})");
        MusicTokens::reload();
        MusicAuthorization::setSignIn(
            {[this](const QUrl&) { return ++browsersOpened > 0; }, std::chrono::minutes(5), std::nullopt});

        AppStore::Dependencies dependencies;
        dependencies.service = std::make_shared<MusicServiceAdapter>(
            std::make_shared<MusicService>(QUrl(fixture.baseUrl()), MusicService::LocalItems{}));
        dependencies.makeEngine = [] { return std::make_unique<test::FakeEngine>(); };
        dependencies.nowPlayingCenter = &center;
        dependencies.artwork = [](QUrl, int) -> QCoro::Task<std::optional<QImage>> { co_return std::nullopt; };
        dependencies.clock = [this] { return now; };
        dependencies.snapshotFolder = std::filesystem::path(config.path().toStdString()) / "snapshots";
        store = std::make_unique<AppStore>(std::move(dependencies));
    }

    // A sign-in a failed test left running would be joined by the next one.
    ~FixtureRig() { MusicAuthorization::cancel(); }

    void writeTokens(const QByteArray& json)
    {
        QFile file(MusicTokens::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    QJsonObject storedTokens() const
    {
        QFile file(MusicTokens::filePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // A snapshot of the last run, with two songs and a Home.
    void restore()
    {
        Snapshot snapshot;
        snapshot.account = "am-us";
        snapshot.library.songs = {song("r1"), song("r2")};
        snapshot.home.recommendations = {Collection(ItemRef::catalog("p.1"), ItemKind::playlist, "Pick", "Playlist")};
        store->send(Action::Restored{snapshot});
    }

    bool loadsEnded() const
    {
        const AppState& state = store->state();
        return state.auth != AuthStatus::unknown && !state.libraryLoad.running && !state.homeLoad.running;
    }

    QTemporaryDir config;
    FixtureServer fixture;
    test::FakeCenter center;
    double now = 800'000'000;
    int browsersOpened = 0;
    std::unique_ptr<AppStore> store;
};

// A library load the server fails ends in a failure the screens show, never in a load that seems
// to go on; a restored library stays in view.
TEST(AccountStates, AFailedLibraryLoadEndsWithItsReasonAndKeepsTheRestoredLibrary)
{
    FixtureRig rig({"--fail", "me/library/songs"});
    rig.restore();
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.loadsEnded(); }));
    const AppState& state = rig.store->state();
    EXPECT_EQ(state.auth, AuthStatus::authorized);
    EXPECT_EQ(state.libraryLoad.failure, std::optional<std::string>("Apple Music answered with an error (HTTP 500)."));
    EXPECT_EQ(state.notice, std::optional<std::string>(
                                "Your library could not be loaded: Apple Music answered with an error (HTTP 500)."));
    EXPECT_TRUE(state.libraryLoaded);
    EXPECT_EQ(state.library->songs, (std::vector<Track>{song("r1"), song("r2")}));
    EXPECT_FALSE(state.homeLoad.failure);
}

// A developer token the API refuses is a failed load: the sign-in is not withdrawn for it.
TEST(AccountStates, ARefusedDeveloperTokenFailsTheLoadAndKeepsTheSignIn)
{
    FixtureRig rig({"--developer-token", "another-developer-token"});
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.loadsEnded(); }));
    const AppState& state = rig.store->state();
    EXPECT_EQ(state.auth, AuthStatus::authorized);
    EXPECT_EQ(state.libraryLoad.failure, std::optional<std::string>("Apple Music refused the tokens (HTTP 401)."));
    EXPECT_EQ(state.homeLoad.failure, std::optional<std::string>("Apple Music refused the tokens (HTTP 401)."));
    EXPECT_EQ(rig.storedTokens().value("musicUserToken").toString(), "demo-user-token");
}

TEST(AccountStates, AHomeWhoseRequestsBothFailEndsWithItsReason)
{
    FixtureRig rig({"--fail", "recent/played|recommendations"});
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.loadsEnded(); }));
    const AppState& state = rig.store->state();
    EXPECT_TRUE(state.libraryLoaded);
    EXPECT_FALSE(state.libraryLoad.failure);
    EXPECT_EQ(state.homeLoad.failure, std::optional<std::string>("Apple Music answered with an error (HTTP 500)."));
}

// A music-user token that the API no longer takes, while it takes the developer token, is a sign-in
// Apple Music withdrew: access becomes not determined with the reason, the stored user token goes
// (the developer token stays), the restored library stays, and no browser opens unasked.
TEST(AccountStates, ARefusedMusicUserTokenWithdrawsTheSignInAndKeepsTheLibrary)
{
    FixtureRig rig({}, "a-revoked-user-token");
    rig.restore();
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().auth == AuthStatus::notDetermined; }));
    ASSERT_TRUE(waitUntil([&] { return rig.loadsEnded(); }));
    const AppState& state = rig.store->state();
    ASSERT_TRUE(state.authReason);
    EXPECT_NE(state.authReason->find("no longer accepts your sign-in (HTTP 401)"), std::string::npos);
    const QJsonObject stored = rig.storedTokens();
    EXPECT_EQ(stored.value("developerToken").toString(), "demo-developer-token");
    EXPECT_FALSE(stored.contains("musicUserToken"));
    EXPECT_EQ(MusicAuthorization::currentStatus(), MusicAuthorization::Status::notDetermined);
    EXPECT_TRUE(state.libraryLoaded);
    EXPECT_EQ(state.library->songs, (std::vector<Track>{song("r1"), song("r2")}));
    EXPECT_EQ(rig.browsersOpened, 0);

    // Connect signs in again through the browser.
    rig.store->send(Action::ConnectTapped{});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().signInAddress.has_value(); }));
    EXPECT_EQ(rig.browsersOpened, 1);
    rig.store->send(Action::CancelSignIn{});
    ASSERT_TRUE(waitUntil([&] { return rig.store->state().auth == AuthStatus::denied; }));
    EXPECT_FALSE(rig.store->state().signInAddress);
    EXPECT_EQ(rig.store->state().authReason,
              std::optional<std::string>("The sign-in was cancelled, so Apple Music was not connected."));
}

// Disconnecting forgets the user token and keeps the developer token and the library.
TEST(AccountStates, DisconnectingForgetsTheUserTokenOnly)
{
    // A token of this test's own: a disconnected token is not used again in the process.
    FixtureRig rig({"--user-token", "a-user-token-to-forget"}, "a-user-token-to-forget");
    rig.restore();
    rig.store->startAfterRestore();
    ASSERT_TRUE(waitUntil([&] { return rig.loadsEnded(); }));
    ASSERT_EQ(rig.store->state().auth, AuthStatus::authorized);

    rig.store->send(Action::DisconnectTapped{});
    const AppState& state = rig.store->state();
    EXPECT_EQ(state.auth, AuthStatus::notDetermined);
    ASSERT_TRUE(state.authReason);
    EXPECT_NE(state.authReason->find("disconnected"), std::string::npos);
    EXPECT_EQ(rig.storedTokens(), QJsonObject({{"developerToken", "demo-developer-token"}}));
    EXPECT_TRUE(state.libraryLoaded);
    EXPECT_EQ(rig.browsersOpened, 0);
}

} // namespace
} // namespace qf
