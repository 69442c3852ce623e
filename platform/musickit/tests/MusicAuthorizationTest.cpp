/*
 * Tests drive MusicAuthorization end to end. Each test gets a fresh tokens folder and a runtime
 * folder, installs a sign-in hook through setSignIn, then awaits request() and checks the status,
 * refusalNotice and any files left behind. The hook holds a browser opener, a time limit and an
 * optional script address. The progress callback passed to request() has already run by the time
 * request() hands back its task, so tests can probe the page's local server while the task is
 * still pending. cancel() ends every pending request as denied, and the browser tests use a
 * fixture server and a headless browser with its own profile.
 */
#include "platform/musickit/MusicAuthorization.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/musickit/tests/AnotherUser.h"
#include "platform/musickit/tests/HeadlessBrowser.h"
#include "platform/musickit/tests/OwnTokensFolder.h"
#include "tests/support/Await.h"
#include "tests/support/FixtureServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <sys/stat.h>

namespace qf {
namespace {

using namespace std::chrono_literals;
using Status = MusicAuthorization::Status;

class MusicAuthorizationTest : public ::testing::Test {
protected:
    // The folders and environment are set before reload() so that MusicTokens reads its state
    // under this fixture's temporary folders and not what an earlier test left there.
    void SetUp() override
    {
        test::useOwnTokensFolder(config);
        // The browser's forwarding page goes there.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        MusicTokens::reload();
    }

    // Truncates and rewrites the tokens file, then narrows it to owner read and write. An ASSERT
    // inside this void helper returns only from the helper, so the calling test goes on after such
    // a failure.
    void writeTokensFile(const QByteArray& content)
    {
        QFile file(MusicTokens::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    // Signs in through a headless browser against the fixture account's stand-in for MusicKit JS;
    // shows what the browser said when the answer is not the expected one.
    Status signInWithBrowser(const QString& scriptQuery, Status expected)
    {
        // The browser lives only for this call, and the opener lambda captures it by reference, so
        // the awaited request must end before the helper returns.
        test::HeadlessBrowser browser(profile.path());
        QUrl script(fixture.baseUrl() + "/musickit/v3/musickit.js");
        script.setQuery(scriptQuery);
        // Generous: a cold browser start on a busy machine takes seconds, not minutes.
        MusicAuthorization::setSignIn({[&](const QUrl& url) { return browser.open(url); }, 3min, script});
        const Status status = test::await(MusicAuthorization::request());
        if (status != expected) {
            // Only the last 4000 bytes of the browser's output are shown, which keeps a long log
            // readable.
            ADD_FAILURE() << "browser said: " << browser.output().right(4000).constData();
        }
        return status;
    }

    // Each QTemporaryDir is removed when the fixture ends: config holds the tokens, runtime the
    // forwarding page, and profile the browser's profile.
    QTemporaryDir config;
    QTemporaryDir runtime;
    QTemporaryDir profile;
    test::FixtureServer fixture;
};

// Opens a TCP connection and spins a local event loop until it connects, fails, or 20 s pass. It
// returns true only if the socket ended up connected, which tells whether the sign-in's page
// server still listens.
bool acceptsConnections(const QUrl& url)
{
    QTcpSocket socket;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20s, &loop, &QEventLoop::quit);
    socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    loop.exec();
    return socket.state() == QAbstractSocket::ConnectedState;
}

TEST_F(MusicAuthorizationTest, WithoutADeveloperTokenAccessIsRestrictedAndNoSignInStarts)
{
    // The test needs a build without a built-in developer token, so it is skipped otherwise.
    if (!MusicTokens::availableDeveloperToken().isEmpty()) {
        GTEST_SKIP() << "this build carries a developer token";
    }
    int opened = 0;
    // The opener counts its calls and reports success, so any started sign-in would leave opened
    // above zero.
    MusicAuthorization::setSignIn({[&](const QUrl&) { return ++opened > 0; }, 5min, std::nullopt});
    EXPECT_EQ(MusicAuthorization::currentStatus(), Status::restricted);
    EXPECT_EQ(test::await(MusicAuthorization::request()), Status::restricted);
    // Zero shows that request() answered restricted without ever reaching the opener.
    EXPECT_EQ(opened, 0);
    // It tells what the token is and each place it can go.
    const QString notice = MusicAuthorization::refusalNotice();
    EXPECT_TRUE(notice.contains("developer token, the key from Apple's developer program")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("QUILLFERN_DEVELOPER_TOKEN"));
    // Either the real tokens path or the fixed folder suffix is accepted, since the notice may
    // name either form.
    EXPECT_TRUE(notice.contains(MusicTokens::filePath()) || notice.contains("/tolvane/Quillfern/tokens.json"));
    EXPECT_TRUE(notice.contains("-DQF_DEVELOPER_TOKEN"));
}

TEST_F(MusicAuthorizationTest, ASignInWithoutAnAnswerIsDeniedAndItsServerStops)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "dev");
    MusicTokens::reload();
    QUrl opened;
    // The opener reports success but nothing ever answers the page, so only the 100 ms limit can
    // end the sign-in.
    MusicAuthorization::setSignIn({[&](const QUrl& url) {
                                       opened = url;
                                       return true;
                                   },
                                   100ms, std::nullopt});
    QUrl page;
    EXPECT_EQ(test::await(MusicAuthorization::request(
                  [&](const MusicAuthorization::SignInProgress& shown) { page = shown.pageUrl; })),
              Status::denied);
    ASSERT_TRUE(page.isValid());
    EXPECT_EQ(page.host(), "127.0.0.1");
    // After the denial the page's server no longer listens on its port.
    EXPECT_FALSE(acceptsConnections(page));
    // The browser had the forwarding file, which the time limit took away.
    ASSERT_TRUE(opened.isLocalFile());
    EXPECT_TRUE(opened.toLocalFile().startsWith(runtime.path() + "/"));
    EXPECT_FALSE(QFile::exists(opened.toLocalFile()));
    EXPECT_EQ(MusicAuthorization::currentStatus(), Status::denied);
    EXPECT_EQ(MusicAuthorization::refusalNotice(),
              "The sign-in was not finished in time, so Quillfern stopped waiting for it.");
    // A denied sign-in writes no tokens file.
    EXPECT_FALSE(QFile::exists(MusicTokens::filePath()));
}

// When no browser appears the sign-in still waits, with its address to open by hand; cancelling
// ends its server at once.
TEST_F(MusicAuthorizationTest, WithoutABrowserTheAddressIsGivenAndCancelEndsTheServerAtOnce)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "dev");
    MusicTokens::reload();
    QUrl opened;
    // Returning false means no browser was opened. The 5 min limit keeps the sign-in waiting, so
    // only cancel() ends it in this test.
    MusicAuthorization::setSignIn({[&](const QUrl& url) {
                                       opened = url;
                                       return false;
                                   },
                                   5min, std::nullopt});
    QUrl address;
    QCoro::Task<Status> request =
        MusicAuthorization::request([&](const MusicAuthorization::SignInProgress& shown) { address = shown.pageUrl; });
    // The address is already valid here because the callback ran before request() returned.
    ASSERT_TRUE(address.isValid());
    EXPECT_EQ(address.host(), "127.0.0.1");
    EXPECT_TRUE(acceptsConnections(address));

    // A second Connect joins the sign-in that runs and learns the same address.
    QUrl joined;
    QCoro::Task<Status> second =
        MusicAuthorization::request([&](const MusicAuthorization::SignInProgress& shown) { joined = shown.pageUrl; });
    EXPECT_EQ(joined, address);
    EXPECT_TRUE(QFile::exists(opened.toLocalFile()));

    // One cancel() resolves both the first request and the joined one as denied.
    MusicAuthorization::cancel();
    EXPECT_EQ(test::await(std::move(request)), Status::denied);
    EXPECT_EQ(test::await(std::move(second)), Status::denied);
    EXPECT_FALSE(acceptsConnections(address));
    EXPECT_FALSE(QFile::exists(opened.toLocalFile()));
    EXPECT_EQ(MusicAuthorization::refusalNotice(), "The sign-in was cancelled, so Apple Music was not connected.");
}

// Collects every Qt log message while keepMessage is installed. It is global because a Qt message
// handler is a plain function pointer that cannot capture state.
std::vector<QString> loggedMessages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    loggedMessages.push_back(message);
}

// Without a folder only the user may enter, the page's address would have to go on the browser's
// command line: no browser is opened, the window says why and offers the address, and nothing
// logs it.
TEST_F(MusicAuthorizationTest, WithoutAPrivateFolderNoBrowserIsOpenedAndTheWindowSaysWhy)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "dev");
    MusicTokens::reload();
    // Mode 0755 lets others enter the runtime folder, so it no longer counts as private.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    // The data folder cannot be made either: its place is a file.
    QFile blocker(config.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // XDG_DATA_HOME now names a plain file, so the fallback folder under it cannot be created
    // either.
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
    int opened = 0;
    MusicAuthorization::setSignIn({[&](const QUrl&) { return ++opened > 0; }, 5min, std::nullopt});
    loggedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    MusicAuthorization::SignInProgress shown;
    QCoro::Task<Status> request =
        MusicAuthorization::request([&](const MusicAuthorization::SignInProgress& progress) { shown = progress; });
    // The handler is restored right after request() returns, so it captured the messages logged
    // while the sign-in was being set up.
    qInstallMessageHandler(previous);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(shown.pageUrl.host(), "127.0.0.1");
    EXPECT_TRUE(acceptsConnections(shown.pageUrl));
    EXPECT_TRUE(shown.notice.startsWith("Quillfern opened no browser for the sign-in, because its page could not be "
                                        "kept where only you can read it: others may enter " +
                                        runtime.path()))
        << shown.notice.toStdString();
    // No forwarding file was written into the shared runtime folder.
    EXPECT_TRUE(QDir(runtime.path()).entryList(QDir::Files).isEmpty());
    // The secret is the first path segment of the page address; for example, a path of "/abc/"
    // gives "abc".
    const QString secret = shown.pageUrl.path().section('/', 1, 1);
    ASSERT_FALSE(secret.isEmpty());
    for (const QString& message : loggedMessages) {
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
    MusicAuthorization::cancel();
    EXPECT_EQ(test::await(std::move(request)), Status::denied);
}

TEST_F(MusicAuthorizationTest, TheWindowHearsWhenAnotherUserIsTurnedAway)
{
    // The helper has to act as another user, which needs root.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "dev");
    MusicTokens::reload();
    MusicAuthorization::setSignIn({[](const QUrl&) { return true; }, 5min, std::nullopt});
    std::vector<MusicAuthorization::SignInProgress> shown;
    QCoro::Task<Status> request = MusicAuthorization::request(
        [&](const MusicAuthorization::SignInProgress& progress) { shown.push_back(progress); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].notice.isEmpty());
    const QUrl page = shown[0].pageUrl;
    // The helper sends a GET for the page as another user; an answer of 0 bytes means that user
    // was refused.
    EXPECT_EQ(test::answerBytesForNobody(static_cast<quint16>(page.port()),
                                         "GET " + page.path().toLatin1() + " HTTP/1.1\r\n\r\n"),
              0);
    // The refusal produced a second progress call, synchronously and with the same page address.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].pageUrl, page);
    EXPECT_EQ(shown[1].notice, "Someone else on this computer tried to reach the sign-in and was turned away. Go on "
                               "signing in in your browser.");
    MusicAuthorization::cancel();
    EXPECT_EQ(test::await(std::move(request)), Status::denied);
}

// A music-user token Apple Music refused stays out even where the environment sets it: connecting
// again signs in through the browser instead of taking it back.
TEST_F(MusicAuthorizationTest, AWithdrawnTokenFromTheEnvironmentIsNotTakenBackOnConnect)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "dev");
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", "refused-user-token");
    MusicTokens::reload();
    // With both tokens set in the environment, access is authorized without any sign-in.
    ASSERT_EQ(MusicAuthorization::currentStatus(), Status::authorized);
    EXPECT_TRUE(MusicTokens::withdrawMusicUserToken("refused-user-token"));
    // Withdrawal reports true only the first time for a given token.
    EXPECT_FALSE(MusicTokens::withdrawMusicUserToken("refused-user-token")) << "reported once";
    EXPECT_NE(MusicAuthorization::currentStatus(), Status::authorized);

    MusicAuthorization::setSignIn({[](const QUrl&) { return true; }, 5min, std::nullopt});
    bool signInStarted = false;
    QCoro::Task<Status> request =
        MusicAuthorization::request([&](const MusicAuthorization::SignInProgress&) { signInStarted = true; });
    // A browser sign-in began even though the environment still carries the withdrawn token.
    EXPECT_TRUE(signInStarted);
    MusicAuthorization::cancel();
    EXPECT_EQ(test::await(std::move(request)), Status::denied);
    // The variable is cleared so that later tests in this process do not see it.
    qunsetenv("QUILLFERN_MUSIC_USER_TOKEN");
}

TEST_F(MusicAuthorizationTest, SigningInInTheBrowserStoresTheTokenForItsOwnerOnly)
{
    // A file holding only a developer token is not enough for authorization.
    writeTokensFile(R"({"developerToken": ")" + fixture.developerToken().toUtf8() + R"("})");
    MusicTokens::reload();
    EXPECT_NE(MusicAuthorization::currentStatus(), Status::authorized);

    // An empty query lets the fixture script authorize by default.
    ASSERT_EQ(signInWithBrowser({}, Status::authorized), Status::authorized);
    EXPECT_EQ(MusicAuthorization::currentStatus(), Status::authorized);
    EXPECT_EQ(MusicTokens::current(), (MusicTokens{fixture.developerToken(), fixture.userToken()}));
    QFile file(MusicTokens::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(stored.value("developerToken").toString(), fixture.developerToken());
    EXPECT_EQ(stored.value("musicUserToken").toString(), fixture.userToken());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(MusicTokens::filePath()).constData(), &info), 0);
    // Only the permission bits are compared; 0600 means owner read and write and nothing else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(MusicAuthorizationTest, ClosingApplesSignInWindowIsDeniedWithThatReason)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", fixture.developerToken().toUtf8());
    MusicTokens::reload();
    // The "authorize=reject" query makes the fixture script refuse, as if its window were closed.
    EXPECT_EQ(signInWithBrowser("authorize=reject", Status::denied), Status::denied);
    EXPECT_FALSE(QFile::exists(MusicTokens::filePath()));
    EXPECT_EQ(MusicAuthorization::refusalNotice(),
              "The sign-in was cancelled in the browser, so Apple Music was not connected.");
}

// Offline, Apple's script does not load: the page says so and tells Quillfern, which says so too.
TEST_F(MusicAuthorizationTest, AScriptThatCannotBeLoadedEndsTheSignInWithThatReason)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", fixture.developerToken().toUtf8());
    MusicTokens::reload();
    test::HeadlessBrowser browser(profile.path());
    // The script address points at a path the fixture server does not serve.
    MusicAuthorization::setSignIn({[&](const QUrl& url) { return browser.open(url); }, 3min,
                                   QUrl(fixture.baseUrl() + "/musickit/v3/not-there.js")});
    EXPECT_EQ(test::await(MusicAuthorization::request()), Status::denied) << browser.output().right(4000).constData();
    EXPECT_TRUE(
        MusicAuthorization::refusalNotice().startsWith("Apple's sign-in script (MusicKit JS) could not be loaded"))
        << MusicAuthorization::refusalNotice().toStdString();
}

} // namespace
} // namespace qf
