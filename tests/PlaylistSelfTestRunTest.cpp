/*
 * Runs the playlist self-test against fixture servers and checks which checks it reports and which
 * notes it leaves. Where one server serves two runs, the first must create the playlist and the
 * second only add to it, so their order matters. Other tests make the server lag its listing,
 * refuse the create or the add, or be reached through the machine's own name so that the run
 * refuses to write. loopbackHostName yields that name only when it resolves to IPv4 loopback
 * addresses and nothing else.
 */
#include "tests/support/QuillfernRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <optional>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace qf::test {
namespace {

TEST(PlaylistSelfTestRun, TheFirstRunCreatesThePlaylistAndTheSecondAddsToIt)
{
    const FixtureServer server;
    // The same server serves both runs: the playlist created here is what sends the second run
    // down the add path, with only two checks.
    const QuillfernRun::Outcome first = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_FALSE(first.line.isEmpty()) << first.explained();
    EXPECT_TRUE(first.result.value(QLatin1String("pass")).toBool()) << first.explained();
    EXPECT_EQ(first.checkTexts(), QStringList({"the new playlist shows at once", "Apple Music accepts the write",
                                               "the library lists the song in Quillfern Selftest",
                                               "the new playlist stays in the sidebar after a library reload"}))
        << first.explained();
    const QJsonArray firstNotes = first.result.value(QLatin1String("notes")).toArray();
    // The seed note comes first and its prefix is compared here; the wording of the second note is
    // checked on the second run below.
    ASSERT_EQ(firstNotes.size(), 2) << first.explained();
    EXPECT_TRUE(firstNotes.at(0).toString().startsWith("the song was drawn with --selftest-seed "));

    const QuillfernRun::Outcome second = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_FALSE(second.line.isEmpty()) << second.explained();
    EXPECT_TRUE(second.result.value(QLatin1String("pass")).toBool()) << second.explained();
    EXPECT_EQ(second.checkTexts(),
              QStringList({"Apple Music accepts the write", "the library lists the song in Quillfern Selftest"}))
        << second.explained();
    EXPECT_EQ(second.result.value(QLatin1String("notes")).toArray().at(1).toString(),
              "MusicKit's local library lists Quillfern Selftest: true");
}

// The server's listing leaves the new playlist out for longer than the run: the library reloads
// do not list it, and the sidebar keeps it only because the state keeps what was created here.
TEST(PlaylistSelfTestRun, TheNewPlaylistStaysInTheSidebarWhileTheServerDoesNotListItYet)
{
    // The lag must outlast the whole run, as the test's comment needs, and seed 7 fixes the drawn
    // song so the notes can be compared word for word.
    const FixtureServer server({QStringLiteral("--listing-lag"), QStringLiteral("1000")});
    const QuillfernRun::Outcome outcome =
        QuillfernRun::untilLine({QStringLiteral("--selftest"), QStringLiteral("playlist"),
                                 QStringLiteral("--selftest-seed"), QStringLiteral("7")},
                                "SELFTEST ", server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    // All four checks of a first run, the sidebar one among them, must be reported.
    EXPECT_EQ(outcome.checkTexts().size(), 4) << outcome.explained();
    EXPECT_EQ(outcome.result.value(QLatin1String("notes")).toArray(),
              (QJsonArray{"the song was drawn with --selftest-seed 7",
                          "MusicKit's local library lists Quillfern Selftest: false"}))
        << outcome.explained();
}

TEST(PlaylistSelfTestRun, AFailedWriteFailsTheSettleCheckWithTheNotice)
{
    // Only the create is refused; the listing of the same resource carries a query.
    const FixtureServer server({QStringLiteral("--status"), QStringLiteral("^/v1/me/library/playlists$=500")});
    const QuillfernRun::Outcome outcome = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    const QStringList texts = outcome.checkTexts();
    // At least two texts are needed before at(1) is read; a failed write check carries a
    // parenthesised detail, so only its prefix is compared.
    ASSERT_GE(texts.size(), 2) << outcome.explained();
    EXPECT_TRUE(texts.at(1).startsWith("Apple Music accepts the write (")) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("checks")).toArray().at(1).toObject().value("ok").toBool());
}

// The machine's own name when it stands for loopback addresses only (as /etc/hosts often has it):
// the fixture server reached through a name that does not read as loopback.
std::optional<QString> loopbackHostName()
{
    char name[256] = {};
    // The size passed is one short of the zeroed buffer, so a name that gethostname truncates
    // still ends in a zero byte; plain localhost reads as loopback by name alone and gives nothing
    // to test.
    if (::gethostname(name, sizeof name - 1) != 0 || QLatin1String(name) == QLatin1String("localhost")) {
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0) {
        return std::nullopt;
    }
    bool loopback = true;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        if (address->ai_family == AF_INET) {
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address->ai_addr);
            loopback = loopback && (ntohl(ipv4->sin_addr.s_addr) >> 24) == 127;
        } else {
            loopback = false;
        }
    }
    ::freeaddrinfo(found);
    return loopback ? std::optional(QString::fromLatin1(name)) : std::nullopt;
}

// The account may be someone's real library: the run refuses before it writes anything.
TEST(PlaylistSelfTestRun, AnAccountNotOnLoopbackIsNotWrittenUnlessAsked)
{
    const std::optional<QString> host = loopbackHostName();
    if (!host) {
        GTEST_SKIP() << "the machine's name does not stand for a loopback address here";
    }
    const FixtureServer server;
    QProcessEnvironment overrides;
    // The application reaches the fixture port through the host name, so it cannot judge the
    // account to be on loopback from the address it is given.
    overrides.insert(QStringLiteral("QUILLFERN_API_BASE_URL"),
                     QStringLiteral("http://%1:%2").arg(*host).arg(server.port()));
    const QuillfernRun::Outcome outcome = QuillfernRun::untilLine(
        {QStringLiteral("--selftest"), QStringLiteral("playlist")}, "SELFTEST ", server, overrides);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    // Only the permission check is expected, and it fails: the run reports nothing else.
    EXPECT_EQ(outcome.checkTexts(),
              QStringList({"the library may be written (a loopback account, or --selftest-writes-library)"}))
        << outcome.explained();
    // Every request the server recorded must be a GET, which shows that nothing was written.
    for (const FixtureServer::Request& request : server.requests()) {
        EXPECT_EQ(request.method, "GET") << request.path.toStdString();
    }
}

TEST(PlaylistSelfTestRun, ARefusedAddFailsTheWriteCheckInsteadOfPassingBeforeItsAnswer)
{
    // The first run creates the playlist; the second adds to it, and only that add is refused
    // (the listing of the playlist's tracks carries a query).
    const FixtureServer server({QStringLiteral("--fail"), QStringLiteral("^/v1/me/library/playlists/[^/?]+/tracks$")});
    // The first run must pass so that the playlist exists; without it the second run would create
    // rather than add and never reach the refused request.
    const QuillfernRun::Outcome first = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_TRUE(first.result.value(QLatin1String("pass")).toBool()) << first.explained();
    const QuillfernRun::Outcome second = QuillfernRun::selfTest(QStringLiteral("playlist"), server);
    ASSERT_FALSE(second.line.isEmpty()) << second.explained();
    EXPECT_FALSE(second.result.value(QLatin1String("pass")).toBool());
    // On an add run the write check sits at index 0, whereas on a first run it sits at index 1,
    // after the "shows at once" check.
    const QJsonObject write = second.result.value(QLatin1String("checks")).toArray().at(0).toObject();
    EXPECT_TRUE(write.value(QLatin1String("check")).toString().startsWith("Apple Music accepts the write ("))
        << second.explained();
    EXPECT_FALSE(write.value(QLatin1String("ok")).toBool()) << second.explained();
}

} // namespace
} // namespace qf::test
