#include "platform/musickit/MusicTokens.h"
#include "platform/musickit/MusicAuthorization.h"
#include "platform/musickit/tests/OwnTokensFolder.h"
#include "tests/support/Await.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {
namespace {

class MusicTokensTest : public ::testing::Test {
protected:
    void SetUp() override { test::useOwnTokensFolder(config); }

    void writeFile(const QByteArray& content, QFile::Permissions permissions)
    {
        QFile file(MusicTokens::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    }

    QTemporaryDir config;
};

constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

TEST_F(MusicTokensTest, FileReadableByItsOwnerOnlyIsUsed)
{
    EXPECT_TRUE(MusicTokens::filePath().startsWith(config.path()));
    writeFile(R"({"developerToken": "dev", "musicUserToken": "user"})", ownerOnly);
    EXPECT_EQ(MusicTokens::reload(), (MusicTokens{"dev", "user"}));
    EXPECT_EQ(MusicTokens::current(), (MusicTokens{"dev", "user"}));
    EXPECT_TRUE(MusicTokens::refusalNotice().isEmpty());
}

TEST_F(MusicTokensTest, UnsafeOrBrokenFilesAreRefusedWithANotice)
{
    struct Case {
        QByteArray content;
        QFile::Permissions permissions;
    };
    const Case cases[] = {
        {R"({"developerToken": "secret-d", "musicUserToken": "secret-u"})", ownerOnly | QFile::ReadGroup},
        {R"({"developerToken": "secret-d", "musicUserToken": "secret-u"})", ownerOnly | QFile::ReadOther},
        {R"({"developerToken": "secret-d", "musicUserToken": ""})", ownerOnly},
        {"{}", ownerOnly},
        {R"({"developerToken": "secret-d", "musicUserToken": "secret\r\nu"})", ownerOnly},
        {"not json", ownerOnly},
    };
    for (const Case& file : cases) {
        writeFile(file.content, file.permissions);
        EXPECT_EQ(MusicTokens::reload(), std::nullopt) << file.content.constData();
        EXPECT_TRUE(MusicTokens::refusalNotice().contains("tokens.json")) << file.content.constData();
        EXPECT_FALSE(MusicTokens::refusalNotice().contains("secret")) << file.content.constData();
    }
    QFile::remove(MusicTokens::filePath());
    ASSERT_TRUE(QFile::link(config.path() + "/elsewhere.json", MusicTokens::filePath()));
    EXPECT_EQ(MusicTokens::reload(), std::nullopt);
    EXPECT_FALSE(MusicTokens::refusalNotice().isEmpty());
}

// Another user's file is refused even where its modes keep everyone else out: that user could
// change the tokens at will. Kept as it is when a sign-in would store a token.
TEST_F(MusicTokensTest, AFileOfAnotherUserIsRefusedAndKept)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    const QByteArray content = R"({"developerToken": "secret-d", "musicUserToken": "secret-u"})";
    writeFile(content, ownerOnly);
    const QByteArray path = QFile::encodeName(MusicTokens::filePath());
    ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
    EXPECT_EQ(MusicTokens::reload(), std::nullopt);
    EXPECT_TRUE(MusicTokens::fileRefused());
    EXPECT_TRUE(MusicTokens::refusalNotice().contains("it belongs to another user."))
        << MusicTokens::refusalNotice().toStdString();
    EXPECT_TRUE(MusicTokens::availableDeveloperToken() != "secret-d");
    EXPECT_THROW(MusicTokens::storeMusicUserToken("new-user-token"), MusicTokens::StoreError);
    QFile file(MusicTokens::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

// A refusal that arrives for a token a newer sign-in has replaced changes nothing; one for the token
// in use while another instance has stored a newer one in the file leaves the newer one there.
TEST_F(MusicTokensTest, WithdrawingAnOldTokenKeepsTheNewerOne)
{
    const auto fileHolds = [] {
        QFile file(MusicTokens::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    writeFile(R"({"developerToken": "dev", "musicUserToken": "old"})", ownerOnly);
    ASSERT_EQ(MusicTokens::reload(), (MusicTokens{"dev", "old"}));
    MusicTokens::storeMusicUserToken("new");
    EXPECT_FALSE(MusicTokens::withdrawMusicUserToken("old"));
    EXPECT_EQ(MusicTokens::current(), (MusicTokens{"dev", "new"}));
    EXPECT_TRUE(fileHolds().contains(R"("new")")) << fileHolds().constData();

    writeFile(R"({"developerToken": "dev", "musicUserToken": "old"})", ownerOnly);
    ASSERT_EQ(MusicTokens::reload(), (MusicTokens{"dev", "old"}));
    writeFile(R"({"developerToken": "dev", "musicUserToken": "new"})", ownerOnly);
    EXPECT_TRUE(MusicTokens::withdrawMusicUserToken("old"));
    EXPECT_EQ(MusicTokens::current(), (MusicTokens{"dev", "new"}));
    EXPECT_TRUE(fileHolds().contains(R"("new")")) << fileHolds().constData();
}

TEST_F(MusicTokensTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaitingForAWriter)
{
    const QByteArray path = QFile::encodeName(MusicTokens::filePath());
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    auto reload = std::async(std::launch::async, [] { return MusicTokens::reload(); });
    if (reload.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Let the blocked open go, so the test can end.
        ::close(::open(path.constData(), O_WRONLY | O_NONBLOCK));
        FAIL() << "reading the tokens waited on the FIFO";
    }
    EXPECT_EQ(reload.get(), std::nullopt);
    EXPECT_TRUE(MusicTokens::refusalNotice().contains("not a regular file"));
}

// The user's tokens stay in this process: a program it starts (the sign-in's browser) inherits none.
TEST_F(MusicTokensTest, TokensTakenFromTheEnvironmentReachNoChildProcess)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "env-dev");
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", "env-user");
    MusicTokens::takeFromEnvironment();
    EXPECT_EQ(MusicTokens::reload(), (MusicTokens{"env-dev", "env-user"}));

    QProcess child;
    child.start(QStringLiteral("/usr/bin/env"), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray environment = child.readAllStandardOutput();
    EXPECT_TRUE(environment.contains("PATH=")) << "the child's environment was read";
    EXPECT_FALSE(environment.contains("QUILLFERN_")) << environment.toStdString();
    EXPECT_EQ(MusicTokens::reload(), (MusicTokens{"env-dev", "env-user"})) << "read again after the child";

    MusicTokens::takeFromEnvironment();
    EXPECT_EQ(MusicTokens::reload(), std::nullopt) << "taking an empty environment forgets them";
}

TEST_F(MusicTokensTest, EnvironmentComesFirstAndAuthorizationRereads)
{
    writeFile(R"({"developerToken": "dev", "musicUserToken": "user"})", ownerOnly);
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "env-dev");
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", "env-user");
    EXPECT_EQ(test::await(MusicAuthorization::request()), MusicAuthorization::Status::authorized);
    EXPECT_EQ(MusicTokens::current(), (MusicTokens{"env-dev", "env-user"}));

    qunsetenv("QUILLFERN_DEVELOPER_TOKEN");
    writeFile(R"({"developerToken": "dev"})", ownerOnly);
    EXPECT_EQ(MusicTokens::reload(), (MusicTokens{"dev", "env-user"}));

    QFile::remove(MusicTokens::filePath());
    // Nothing changes until access is asked for again.
    EXPECT_EQ(MusicAuthorization::currentStatus(), MusicAuthorization::Status::authorized);
    if (MusicTokens::reload(); !MusicTokens::availableDeveloperToken().isEmpty()) {
        GTEST_SKIP() << "this build carries a developer token";
    }
    EXPECT_EQ(test::await(MusicAuthorization::request()), MusicAuthorization::Status::restricted);
    EXPECT_EQ(MusicAuthorization::currentStatus(), MusicAuthorization::Status::restricted);
    EXPECT_TRUE(MusicTokens::refusalNotice().contains("developer token"));
}

} // namespace
} // namespace qf
