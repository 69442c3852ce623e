#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicDataRequest.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/MusicLibraryRequest.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/musickit/tests/LoopbackServer.h"
#include "platform/musickit/tests/OwnTokensFolder.h"
#include "tests/support/Await.h"
#include "tests/support/EndlessServer.h"
#include "tests/support/PeakMemory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qf {
namespace {

using test::await;
using test::LoopbackServer;

// Reloading after setting the variables makes the new values the ones the next request uses. Every
// test token begins with "tok-", which failureKind looks for in error texts.
void useTokens(const char* developer, const char* user)
{
    qputenv("QUILLFERN_DEVELOPER_TOKEN", developer);
    qputenv("QUILLFERN_MUSIC_USER_TOKEN", user);
    MusicTokens::reload();
}

// Builds one library-songs page of songs numbered first to first + count - 1, with a "next" key
// only when next is non-empty; songPage(3, 2, "") gives ids "i.3" and "i.4" and no next.
std::string songPage(int first, int count, const std::string& next)
{
    std::string data;
    for (int index = first; index < first + count; ++index) {
        data += (data.empty() ? "" : ",") + std::string(R"({"id": "i.)") + std::to_string(index) +
                R"(", "type": "library-songs", "attributes": {"name": "Song )" + std::to_string(index) + R"("}})";
    }
    return R"({"data": [)" + data + "]" + (next.empty() ? "" : R"(, "next": ")" + next + R"(")") + "}";
}

// A library of `total` songs served in pages at the offset the client asks for.
void serveLibrary(httplib::Server& server, int total)
{
    server.Get("/v1/me/library/songs", [total](const httplib::Request& request, httplib::Response& response) {
        const int offset = request.has_param("offset") ? std::stoi(request.get_param_value("offset")) : 0;
        const int limit = request.has_param("limit") ? std::stoi(request.get_param_value("limit")) : 25;
        // A missing offset or limit counts as 0 or 25. With total 250, offset 200 and limit 100,
        // the page holds 50 songs and, having reached 250, no next link; at offset 100 it holds
        // 100 and links to offset 200. The link carries only the offset.
        const int count = std::max(0, std::min(limit, total - offset));
        const std::string next =
            offset + count < total ? "/v1/me/library/songs?offset=" + std::to_string(offset + count) : "";
        response.set_content(songPage(offset, count, next), LoopbackServer::jsonType);
    });
}

// Runs a call that must throw MusicKitError and returns its kind, also checking that no fixture
// token appears in its text. When nothing is thrown, the test is failed, and network is returned
// only so the caller has a value.
MusicKitError::Kind failureKind(const std::function<void()>& call)
{
    try {
        call();
    } catch (const MusicKitError& error) {
        EXPECT_EQ(error.text().contains("tok-"), false) << "a token leaked into: " << error.what();
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return MusicKitError::Kind::network;
}

class MusicAPIClientTest : public ::testing::Test {
protected:
    // Runs before each test, so a test that unsets or replaces the tokens leaves the next one
    // unaffected.
    void SetUp() override { useTokens("tok-dev", "tok-user"); }

    // Declared before the client so that the server, and its port, exist when the client is built
    // from its base URL.
    LoopbackServer server;
    MusicAPIClient client{server.baseURL()};
};

TEST_F(MusicAPIClientTest, RequestsCarryBothTokensAndReadTheStorefront)
{
    server.server().Get("/v1/me/storefront", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"data": [{"id": "se", "type": "storefronts"}]})", LoopbackServer::jsonType);
    });
    // The single request must carry the developer token as a Bearer Authorization header and the
    // user token in Music-User-Token.
    EXPECT_EQ(await(MusicDataRequest::currentCountryCode(client)), "se");
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].authorization, "Bearer tok-dev");
    EXPECT_EQ(server.received()[0].userToken, "tok-user");
}

TEST_F(MusicAPIClientTest, WithoutTokensNothingIsSent)
{
    qunsetenv("QUILLFERN_DEVELOPER_TOKEN");
    qunsetenv("QUILLFERN_MUSIC_USER_TOKEN");
    // With the config folder pointing at a path that does not exist, no tokens file can supply
    // tokens either, so the failure comes before any request.
    qputenv("XDG_CONFIG_HOME", "/nonexistent-quillfern-config");
    MusicTokens::reload();
    EXPECT_EQ(failureKind([&] { await(MusicDataRequest::currentCountryCode(client)); }),
              MusicKitError::Kind::notAuthorized);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(MusicAPIClientTest, LibraryPagesFollowNextLinksInPagesOfAHundred)
{
    serveLibrary(server.server(), 250);
    MusicLibraryRequest<Song> request;
    // Although the limit is 1000, every request asks for 100, including those that follow next
    // links carrying only an offset.
    request.limit = 1000;
    const MusicItemCollection<Song> all = await(request.response(client));
    ASSERT_EQ(all.items.size(), 250u);
    EXPECT_EQ(all.items[249].id.rawValue, "i.249");
    EXPECT_FALSE(all.hasNextBatch());
    for (const auto& received : server.received()) {
        EXPECT_EQ(received.params.find("limit")->second, "100");
    }

    // With a limit of 150, the batch ends partway through the library but keeps its place: the
    // next batch, allowed 1000, starts at i.150 and reads the remaining 100 to the end.
    request.limit = 150;
    const MusicItemCollection<Song> first = await(request.response(client));
    EXPECT_EQ(first.items.size(), 150u);
    ASSERT_TRUE(first.hasNextBatch());
    const auto second = await(first.nextBatch(client, 1000));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->items.front().id.rawValue, "i.150");
    EXPECT_EQ(second->items.size(), 100u);
    EXPECT_FALSE(second->hasNextBatch());
    // A batch without a next link yields no further batch rather than an empty one.
    EXPECT_EQ(await(second->nextBatch(client, 10)), std::nullopt);
}

TEST_F(MusicAPIClientTest, ATrailOfMoreThanAThousandPagesIsReadToItsEnd)
{
    // Pages of one song stand in for a library of over a hundred thousand songs in pages of a hundred.
    serveLibrary(server.server(), 1101);
    // Each of the 1101 pages holds one song, so reading to the end takes 1101 requests and gathers
    // every item.
    const MusicPage all = await(
        client.getItems(client.url("/v1/me/library/songs"), 100000, std::make_shared<MusicPageTrail>(), false, 1));
    ASSERT_EQ(all.data.size(), 1101);
    EXPECT_EQ(all.data.last().toObject().value("id").toString(), "i.1100");
    EXPECT_FALSE(all.next);
    EXPECT_EQ(server.received().size(), 1101u);
}

TEST_F(MusicAPIClientTest, IdFiltersAskByIdsAndTreatNotFoundAsEmpty)
{
    server.server().Get("/v1/me/library/songs", [](const httplib::Request& request, httplib::Response& response) {
        if (request.get_param_value("ids") == "i.x") {
            response.status = 404;
            response.set_content(R"({"errors": [{"status": "404", "title": "Not Found"}]})", LoopbackServer::jsonType);
            return;
        }
        response.set_content(songPage(1, 2, ""), LoopbackServer::jsonType);
    });
    MusicLibraryRequest<Song> request;
    // The second id holds a comma and an ampersand: ids are joined with a raw comma while those
    // characters inside an id are percent-encoded, as the expected query shows.
    request.filterMemberOf({MusicItemID{"i.1"}, MusicItemID{"i,2&x"}});
    EXPECT_EQ(await(request.response(client)).items.size(), 2u);
    EXPECT_EQ(server.received().back().query, "?ids=i.1,i%2C2%26x");

    // The server answers this id with 404, which an id filter reads as no matching items rather
    // than as an error.
    request.filterEqualTo(MusicItemID{"i.x"});
    EXPECT_TRUE(await(request.response(client)).items.empty());
}

TEST_F(MusicAPIClientTest, PageLinksThatLeaveTheAPIAreRefusedBeforeAnythingIsSent)
{
    LoopbackServer elsewhere;
    // "PORT" stands for the origin's own port: only the host, scheme or user differs there.
    const std::string foreign[] = {
        elsewhere.baseURL().toString().toStdString() + "/v1/me/library/songs?offset=1",
        "//127.0.0.1:" + std::to_string(elsewhere.port()) + "/v1/me/library/songs",
        "http://localhost:PORT/v1/me/library/songs?offset=1",
        "http://127.0.0.2:PORT/v1/me/library/songs?offset=1",
        "//localhost:PORT/v1/me/library/songs?offset=1",
        "https://127.0.0.1:PORT/v1/me/library/songs?offset=1",
        "/v2/me/library/songs?offset=1",
        "/v1/../admin?offset=1",
        "http://user@127.0.0.1:PORT/v1/me/library/songs",
    };
    // Each link gets a fresh origin whose one page points to it. The client must refuse with
    // badURL after sending only that first request, whether the link names the other server or
    // differs from the origin only in host name, scheme, user part, API version or a ".." step.
    for (std::string link : foreign) {
        LoopbackServer origin;
        if (const auto at = link.find("PORT"); at != std::string::npos) {
            link.replace(at, 4, std::to_string(origin.port()));
        }
        origin.server().Get("/v1/me/library/songs", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(songPage(0, 1, link), LoopbackServer::jsonType);
        });
        MusicAPIClient toOrigin(origin.baseURL());
        MusicLibraryRequest<Song> request;
        request.limit = 500;
        EXPECT_EQ(failureKind([&] { await(request.response(toOrigin)); }), MusicKitError::Kind::badURL) << link;
        EXPECT_EQ(origin.received().size(), 1u) << link;
    }
    EXPECT_TRUE(elsewhere.received().empty());
}

TEST_F(MusicAPIClientTest, CyclingAndEndlessPagesEnd)
{
    // Offset 0 links to offset 1, whose link has no offset and so leads back to offset 0. The
    // client must stop after these two requests with malformed instead of asking for the first
    // page again.
    server.server().Get("/v1/me/library/songs", [](const httplib::Request& request, httplib::Response& response) {
        const int offset = request.has_param("offset") ? std::stoi(request.get_param_value("offset")) : 0;
        // Page 2 leads back to page 1.
        response.set_content(
            songPage(offset, 1, offset == 0 ? "/v1/me/library/songs?offset=1" : "/v1/me/library/songs?limit=7"),
            LoopbackServer::jsonType);
    });
    MusicLibraryRequest<Song> request;
    request.limit = 100000;
    EXPECT_EQ(failureKind([&] { await(request.response(client)); }), MusicKitError::Kind::malformed);
    EXPECT_EQ(server.received().size(), 2u);

    LoopbackServer endless;
    // Every page is empty and links to a new offset, so only the page cap ends it: with
    // maximumPages 5, the fifth request is the last one sent before tooManyPages.
    endless.server().Get("/v1/me/albums", [](const httplib::Request& request, httplib::Response& response) {
        const int offset = request.has_param("offset") ? std::stoi(request.get_param_value("offset")) : 0;
        response.set_content(R"({"data": [], "next": "/v1/me/albums?offset=)" + std::to_string(offset + 1) + R"("})",
                             LoopbackServer::jsonType);
    });
    MusicAPIClient::Limits limits;
    limits.maximumPages = 5;
    MusicAPIClient capped(endless.baseURL(), limits);
    EXPECT_EQ(failureKind([&] {
                  await(capped.getItems(capped.url("/v1/me/albums"), 100000, std::make_shared<MusicPageTrail>()));
              }),
              MusicKitError::Kind::tooManyPages);
    EXPECT_EQ(endless.received().size(), 5u);
}

TEST_F(MusicAPIClientTest, RedirectsAreErrorsAndNotFollowed)
{
    LoopbackServer elsewhere;
    const std::string target = elsewhere.baseURL().toString().toStdString() + "/v1/me/storefront";
    // Each status from 300 to 399 here, with a Location naming another server, must fail as
    // redirect carrying that status, both for fetchStorefront and for a raw MusicDataRequest.
    for (const int status : {300, 301, 302, 303, 305, 307, 308, 399}) {
        LoopbackServer redirecting;
        redirecting.server().Get("/v1/me/storefront", [&](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(target, status);
        });
        MusicAPIClient toRedirecting(redirecting.baseURL());
        try {
            await(toRedirecting.fetchStorefront());
            ADD_FAILURE() << status;
        } catch (const MusicKitError& error) {
            EXPECT_EQ(error.kind(), MusicKitError::Kind::redirect) << status;
            EXPECT_EQ(error.status(), status);
        }
        MusicDataRequest data{QNetworkRequest(toRedirecting.url("/v1/me/storefront")), "GET", {}};
        EXPECT_EQ(failureKind([&] { await(data.response(toRedirecting)); }), MusicKitError::Kind::redirect) << status;
    }
    EXPECT_TRUE(elsewhere.received().empty());
}

TEST_F(MusicAPIClientTest, BadAnswersAreTypedErrors)
{
    struct Case {
        int status;
        std::string body;
        MusicKitError::Kind kind;
    };
    // Bad JSON, a top-level array, data that is not an array, an item without an id, an item whose
    // name and artistName are null, and a non-string next are all malformed. Error statuses are
    // http, except 401, which is notAuthorized.
    const Case cases[] = {
        {200, "{not json", MusicKitError::Kind::malformed},
        {200, "[1, 2]", MusicKitError::Kind::malformed},
        {200, R"({"data": {"id": "i.1"}})", MusicKitError::Kind::malformed},
        {200, R"({"data": [{"type": "library-songs"}]})", MusicKitError::Kind::malformed},
        {200, R"({"data": [{"id": "i.1", "type": "library-songs", "attributes": {"name": null, "artistName": null}}]})",
         MusicKitError::Kind::malformed},
        {200, R"({"data": [], "next": 5})", MusicKitError::Kind::malformed},
        {500, R"({"errors": [{"status": "500", "title": "tok-user"}]})", MusicKitError::Kind::http},
        {404, R"({"errors": []})", MusicKitError::Kind::http},
        {401, "", MusicKitError::Kind::notAuthorized},
    };
    // The 500 case puts a token in the error title, which the error text must not pass on; the
    // status is compared only where the server sent a non-200 one.
    for (const Case& answer : cases) {
        LoopbackServer bad;
        bad.server().Get("/v1/me/library/songs", [&](const httplib::Request&, httplib::Response& response) {
            response.status = answer.status;
            response.set_content(answer.body, LoopbackServer::jsonType);
        });
        MusicAPIClient toBad(bad.baseURL());
        try {
            await(MusicLibraryRequest<Song>{}.response(toBad));
            ADD_FAILURE() << answer.body;
        } catch (const MusicKitError& error) {
            EXPECT_EQ(error.kind(), answer.kind) << answer.body;
            EXPECT_FALSE(error.text().contains("tok-")) << error.what();
            if (answer.status != 200) {
                EXPECT_EQ(error.status(), answer.status);
            }
        }
    }
}

// Apple Music refusing the user's requests while it takes the developer token means the sign-in
// was withdrawn: the music-user token leaves the tokens file and is not sent again. Any other
// failure, a refusal of the developer token too, or a check of it that gets no answer (here a
// redirect), keeps the sign-in.
TEST_F(MusicAPIClientTest, OnlyARefusalOfTheUsersTokenWithdrawsTheSignIn)
{
    QTemporaryDir config;
    test::useOwnTokensFolder(config);
    struct Case {
        const char* path;
        int status;
        int developerProbeStatus;
        bool withdrawn;
    };
    // A 401 or 403 on a /v1/me request withdraws the sign-in only while the developer-token probe
    // of /v1/storefronts/us answers 200. A refused or redirected probe, any other status, or a
    // refusal on a catalog path leaves both tokens.
    const Case cases[] = {
        {"/v1/me/library/songs", 401, 200, true},  {"/v1/me/library/songs", 403, 200, true},
        {"/v1/me/library/songs", 401, 401, false}, {"/v1/me/library/songs", 403, 403, false},
        {"/v1/me/library/songs", 500, 200, false}, {"/v1/me/library/songs", 404, 200, false},
        {"/v1/me/library/songs", 400, 200, false}, {"/v1/me/library/songs", 429, 200, false},
        {"/v1/me/library/songs", 401, 302, false}, {"/v1/catalog/us/songs", 401, 200, false},
    };
    for (const Case& refusal : cases) {
        const std::string what = std::string(refusal.path) + " " + std::to_string(refusal.status) + ", developer " +
                                 std::to_string(refusal.developerProbeStatus);
        {
            QFile file(MusicTokens::filePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(R"({"developerToken": "tok-dev", "musicUserToken": "tok-user"})");
            file.close();
            ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        ASSERT_EQ(MusicTokens::reload(), (MusicTokens{"tok-dev", "tok-user"}));
        LoopbackServer refusing;
        refusing.server().Get(refusal.path, [&](const httplib::Request&, httplib::Response& response) {
            response.status = refusal.status;
            response.set_content(R"({"errors": []})", LoopbackServer::jsonType);
        });
        refusing.server().Get("/v1/storefronts/us", [&](const httplib::Request&, httplib::Response& response) {
            response.status = refusal.developerProbeStatus;
            response.set_content(R"({"data": [{"id": "us"}]})", LoopbackServer::jsonType);
        });
        MusicAPIClient toRefusing(refusing.baseURL());
        // The request throws in every case; the case is judged by what the file and
        // MusicTokens::current hold afterwards.
        EXPECT_THROW(await(toRefusing.getObject(toRefusing.url(refusal.path))), MusicKitError) << what;
        QFile file(MusicTokens::filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(stored.value("developerToken").toString(), "tok-dev") << what;
        if (refusal.withdrawn) {
            EXPECT_FALSE(stored.contains("musicUserToken")) << what;
            EXPECT_EQ(MusicTokens::current(), std::nullopt) << what;
        } else {
            EXPECT_EQ(stored.value("musicUserToken").toString(), "tok-user") << what;
            EXPECT_EQ(MusicTokens::current(), (MusicTokens{"tok-dev", "tok-user"})) << what;
        }
    }
}

TEST_F(MusicAPIClientTest, UnreachableAndSlowServersFail)
{
    // The server starts and stops within this block, so nothing listens on its port any more and
    // the request fails as network.
    int closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    MusicAPIClient toNowhere(QUrl(QString("http://127.0.0.1:%1").arg(closedPort)));
    EXPECT_EQ(failureKind([&] { await(toNowhere.fetchStorefront()); }), MusicKitError::Kind::network);

    server.server().Get("/v1/me/storefront", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        response.set_content(R"({"data": [{"id": "us"}]})", LoopbackServer::jsonType);
    });
    MusicAPIClient::Limits limits;
    // The handler sleeps 800 ms, past the 150 ms limit, so the reply fails as timeout.
    limits.timeout = std::chrono::milliseconds(150);
    MusicAPIClient impatient(server.baseURL(), limits);
    EXPECT_EQ(failureKind([&] { await(impatient.fetchStorefront()); }), MusicKitError::Kind::timeout);
}

TEST_F(MusicAPIClientTest, ARepliesBodyIsCountedAsItArrivesWhateverItsHeadersSay)
{
    // No length, and it never ends: too much of it, or too slowly.
    // Refused past the cap, its connection closes at once instead of being read on until quit, and
    // nothing reads ahead of the client meanwhile however slow its thread is: here it sleeps on
    // every pass of the event loop while the server pours as fast as the socket takes it.
    MusicAPIClient::Limits limits;
    // The endless body passes this quarter-MiB cap long before three minutes are up, so a
    // malformed failure here can only come from the cap.
    limits.maximumReplyBytes = 256 * 1024;
    // Only a cap that fails lets it run this long.
    limits.timeout = std::chrono::minutes(3);
    for (const test::EndlessServer::Body framing :
         {test::EndlessServer::Body::unframed, test::EndlessServer::Body::chunked}) {
        test::EndlessServer tooMuch(framing);
        MusicAPIClient capped(QUrl(tooMuch.url(QString())), limits);
        QTimer stall;
        // A zero-interval timer fires on every pass of the event loop and sleeps 200 ms, slowing
        // the client's thread while the server writes.
        QObject::connect(&stall, &QTimer::timeout, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
        stall.start(0);
        const test::PeakMemoryRise peak;
        EXPECT_EQ(failureKind([&] { await(capped.fetchStorefront()); }), MusicKitError::Kind::malformed);
        stall.stop();
        ASSERT_TRUE(tooMuch.waitForEnd());
        const std::string name = framing == test::EndlessServer::Body::chunked ? "Chunked" : "Unframed";
        RecordProperty("bytesSent" + name, std::to_string(tooMuch.bytesSent()));
        RecordProperty("peakMemoryRiseBytes" + name, std::to_string(peak.bytes()));
        // The client, not the server, must close the connection, after less than the most
        // EndlessServer allows a client capped at this size; both counts are recorded as test
        // properties.
        EXPECT_TRUE(tooMuch.closedByClient());
        EXPECT_LT(tooMuch.bytesSent(), test::EndlessServer::mostSentToABoundedClient(limits.maximumReplyBytes));
        // Qt's buffers and the connection's own cost take a few MiB whatever the cap; a client
        // that reads ahead holds what arrives in one sleep, tens to hundreds of MiB.
        if (test::PeakMemoryRise::measurable) {
            EXPECT_LT(peak.bytes(), 16 * 1024 * 1024);
        }
    }

    // A byte at a time is never silent long enough for the inactivity limit; the whole reply's
    // time limit ends it, and its connection closes.
    limits.maximumReplyBytes = 1024 * 1024 * 1024;
    // Each client outlives the judging: ending it would close every connection it holds.
    std::vector<std::unique_ptr<MusicAPIClient>> impatient;
    // With the cap raised to 1 GiB, only the timeout, set to the deadline the helper picks, can
    // end the reply.
    EXPECT_TRUE(test::EndlessServer::closesAtItsDeadline(
        1, [&](const std::vector<test::EndlessServer*>& servers, std::chrono::milliseconds deadline) {
            limits.timeout = deadline;
            impatient.push_back(std::make_unique<MusicAPIClient>(QUrl(servers[0]->url(QString())), limits));
            EXPECT_EQ(failureKind([&] { await(impatient.back()->fetchStorefront()); }), MusicKitError::Kind::timeout);
        }));
}

TEST_F(MusicAPIClientTest, A429ThatSaysWhenIsSentOnceMoreAfterThatTime)
{
    // Atomic because the handler runs on the server's threads while the test reads the count.
    std::atomic<int> asked{0};
    server.server().Get("/v1/me/storefront", [&](const httplib::Request&, httplib::Response& response) {
        if (asked++ == 0) {
            response.status = 429;
            response.set_header("Retry-After", "1");
            return;
        }
        response.set_content(R"({"data": [{"id": "se", "type": "storefronts"}]})", LoopbackServer::jsonType);
    });
    // The first answer is 429 with a one-second Retry-After; the client waits, asks again and gets
    // the storefront on the second of exactly two requests.
    EXPECT_EQ(await(client.fetchStorefront()), "se");
    EXPECT_EQ(asked.load(), 2);

    struct Case {
        const char* retryAfter;
        std::size_t requests;
    };
    // An hour's wait is cut to the client's most; no Retry-After is no retry.
    for (const Case& busy : {Case{"3600", 2}, Case{"Wed, 21 Oct 2099 07:28:00 GMT", 2}, Case{nullptr, 1}}) {
        LoopbackServer refusing;
        refusing.server().Get("/v1/me/storefront", [&](const httplib::Request&, httplib::Response& response) {
            response.status = 429;
            if (busy.retryAfter) {
                response.set_header("Retry-After", busy.retryAfter);
            }
        });
        MusicAPIClient::Limits limits;
        // Both the 3600-second wait and an HTTP date far ahead are cut to 10 ms, so the client
        // retries once, making two requests in all, before failing as http. With no Retry-After,
        // the single 429 fails at once.
        limits.maximumRetryWait = std::chrono::milliseconds(10);
        MusicAPIClient patient(refusing.baseURL(), limits);
        EXPECT_EQ(failureKind([&] { await(patient.fetchStorefront()); }), MusicKitError::Kind::http);
        EXPECT_EQ(refusing.received().size(), busy.requests) << (busy.retryAfter ? busy.retryAfter : "none");
    }
}

TEST_F(MusicAPIClientTest, DataRequestSendsMethodAndBodyAndReturnsAnyStatus)
{
    std::string body;
    server.server().Put("/v1/me/ratings/songs/42", [&](const httplib::Request& request, httplib::Response& response) {
        body = request.body;
        response.status = 404;
        response.set_content("{}", LoopbackServer::jsonType);
    });
    QNetworkRequest prepared(client.url("/v1/me/ratings/songs/42"));
    prepared.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // A data request returns the status and body as they came, 404 included, instead of throwing.
    // Its method, body, Content-Type and the user token reach the server.
    const MusicDataResponse answer = await(MusicDataRequest{prepared, "PUT", R"({"type":"rating"})"}.response(client));
    EXPECT_EQ(answer.statusCode, 404);
    EXPECT_EQ(answer.data, "{}");
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].method, "PUT");
    EXPECT_EQ(body, R"({"type":"rating"})");
    EXPECT_EQ(server.received()[0].contentType, "application/json");
    EXPECT_EQ(server.received()[0].userToken, "tok-user");

    LoopbackServer elsewhere;
    // Another server, a path that climbs out with "..", and a file URL are each refused as badURL
    // before anything is sent, so neither server gains a request.
    for (const QUrl& outside : {QUrl(elsewhere.baseURL().toString() + "/v1/me/storefront"),
                                QUrl(server.baseURL().toString() + "/v1/../private"), QUrl("file:///etc/passwd")}) {
        EXPECT_EQ(failureKind([&] {
                      await(MusicDataRequest{QNetworkRequest(outside), "GET", {}}.response(client));
                  }),
                  MusicKitError::Kind::badURL)
            << outside.toString().toStdString();
    }
    EXPECT_TRUE(elsewhere.received().empty());
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(MusicAPIClientTest, QueryValuesAndPathIdsAreEncoded)
{
    server.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"data": []})", LoopbackServer::jsonType);
    });
    // The term's plus, ampersand, equals and hash must be encoded so that the server decodes
    // exactly the text given.
    await(client.getObject(client.url("/v1/catalog/us/search", MusicAPIClient::query({{"term", "c++ & co=1#x"}}))));
    EXPECT_EQ(server.received().back().params.find("term")->second, "c++ & co=1#x");
    // segment encodes slashes and question marks inside an id so it stays a single path segment,
    // and refuses an id of "..".
    EXPECT_EQ(
        client.url("/v1/me/library/songs/" + MusicAPIClient::segment(MusicItemID{"a/../b?c"})).path(QUrl::FullyEncoded),
        "/v1/me/library/songs/a%2F..%2Fb%3Fc");
    EXPECT_THROW(MusicAPIClient::segment(MusicItemID{".."}), MusicKitError);
}

TEST_F(MusicAPIClientTest, WorksOnTheThreadThatCreatesIt)
{
    server.server().Get("/v1/me/storefront", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"data": [{"id": "jp"}]})", LoopbackServer::jsonType);
    });
    QString code;
    QThread worker;
    // started is emitted on the new thread, and a functor connected without a context object runs
    // there, so the client is created, used and destroyed on the worker before quit ends its event
    // loop.
    QObject::connect(&worker, &QThread::started, [&] {
        MusicAPIClient own(server.baseURL());
        code = await(MusicDataRequest::currentCountryCode(own));
        worker.quit();
    });
    worker.start();
    ASSERT_TRUE(worker.wait(60000));
    EXPECT_EQ(code, "jp");
}

} // namespace
} // namespace qf
