/*
 * Starts the fixture server in-process through FixtureServer for each test and talks to it over
 * HTTP with httplib, checking the Web API shapes it answers in. Api carries the developer and user
 * tokens as default headers. Its send picks the HTTP call from the method name and parses each
 * body as a JSON object, get insists on status 200, and all follows the "next" links of a listing.
 * The tests cover paging, token checks, ratings, playlists and their listing lag, concurrent
 * clients, injected faults and latency, search, suggestions, relationships, artwork and preview
 * audio.
 */
#include "tests/support/FixtureServer.h"

#include <httplib.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace qf::fixture {
namespace {

using test::FixtureServer;

// One answer. status stays 0 when no HTTP answer came, json holds the body parsed as an object,
// and location holds the Location header, empty when there is none.
struct Reply {
    int status = 0;
    QJsonValue json;
    std::string body;
    std::string location;
};

class Api {
public:
    // Every request carries both configured tokens unless send is given headers of its own.
    explicit Api(const FixtureServer& server)
        : client(server.baseUrl().toStdString()), headers{{"Authorization",
                                                           "Bearer " + server.developerToken().toStdString()},
                                                          {"Music-User-Token", server.userToken().toStdString()}}
    {}

    Reply send(const std::string& method, const std::string& path, const std::string& body = {},
               std::optional<httplib::Headers> custom = std::nullopt)
    {
        // Custom headers replace the defaults entirely, so an empty set sends no tokens at all.
        const auto& used = custom ? *custom : headers;
        // Any method other than GET, DELETE or PUT is sent as a POST; PUT and POST send the body
        // as JSON.
        httplib::Result result = method == "GET"      ? client.Get(path, used)
                                 : method == "DELETE" ? client.Delete(path, used)
                                 : method == "PUT"    ? client.Put(path, used, body, "application/json")
                                                      : client.Post(path, used, body, "application/json");
        // A transport error, such as a refused connection, is recorded as a test failure and
        // yields a Reply with status 0.
        if (!result) {
            ADD_FAILURE() << method << " " << path << " failed: " << httplib::to_string(result.error());
            return {};
        }
        Reply reply{result->status, {}, result->body, result->get_header_value("Location")};
        // A body that is not a JSON object, such as the empty body of a 204 or a malformed answer,
        // leaves json as an empty object.
        reply.json = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
        return reply;
    }

    QJsonValue get(const std::string& path)
    {
        const auto reply = send("GET", path);
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        return reply.json;
    }

    // Every item of a listing, following "next" to the end.
    const QJsonArray all(std::string path)
    {
        QJsonArray items;
        // Stops when a page has no "next" link, since the empty string ends the loop, and after
        // 1000 pages at most, so a cycle of next links cannot loop forever.
        for (int pages = 0; !path.empty() && pages < 1000; ++pages) {
            const auto page = get(path);
            for (const QJsonValue item : page["data"].toArray()) {
                items.append(item);
            }
            path = page["next"].toString().toStdString();
        }
        return items;
    }

    httplib::Client client;
    httplib::Headers headers;
};

std::string name(const QJsonValue& resource)
{
    return resource["attributes"]["name"].toString().toStdString();
}

TEST(FixtureApiServer, pagingCoversEveryLibrarySongOnceAndLibrarySongsResolveInTheCatalog)
{
    // 250 library songs fetched 100 at a time take three pages; both the item count and the set of
    // ids being 250 show that no song is repeated or skipped.
    FixtureServer server({"--songs", "250", "--seed", "4"});
    Api api(server);
    const auto songs = api.all("/v1/me/library/songs?limit=100");
    std::set<QString> ids;
    for (const QJsonValue song : songs) {
        ids.insert(song["id"].toString());
        EXPECT_EQ(song["type"].toString(), "library-songs");
    }
    EXPECT_EQ(songs.size(), 250);
    EXPECT_EQ(ids.size(), 250u);

    const auto song = songs[17];
    const auto attributes = song["attributes"].toObject();
    EXPECT_TRUE(attributes["artwork"]["url"].toString().contains("{w}x{h}"));
    EXPECT_GT(attributes["durationInMillis"].toInteger(), 0);
    // Library songs carry no previews, while the catalog song they name does.
    EXPECT_FALSE(attributes.contains("previews"));
    const auto playParams = attributes["playParams"];
    EXPECT_EQ(playParams["id"], song["id"]);
    EXPECT_EQ(playParams["kind"], "song");
    EXPECT_EQ(playParams["isLibrary"], true);
    const auto catalogId = playParams["catalogId"].toString().toStdString();
    const auto catalog = api.get("/v1/catalog/us/songs/" + catalogId)["data"][0];
    EXPECT_EQ(name(catalog), name(song));
    EXPECT_EQ(catalog["type"].toString(), "songs");
    EXPECT_FALSE(catalog["attributes"]["previews"][0]["url"].toString().isEmpty());

    // The unknown id is dropped, and the others come back in the order they were asked for, index
    // 3 before index 1, not in library order.
    const auto byIds = api.get("/v1/me/library/songs?ids=" + songs[3]["id"].toString().toStdString() + ",i.unknown," +
                               songs[1]["id"].toString().toStdString())["data"]
                           .toArray();
    ASSERT_EQ(byIds.size(), 2);
    EXPECT_EQ(byIds[0]["id"], songs[3]["id"]);
    EXPECT_EQ(byIds[1]["id"], songs[1]["id"]);

    // The meta total of the first page must equal the number of items found by following every
    // page.
    EXPECT_EQ(api.all("/v1/me/library/albums").size(), api.get("/v1/me/library/albums")["meta"]["total"].toInt());
    EXPECT_GT(api.all("/v1/me/library/artists").size(), 0);
}

TEST(FixtureApiServer, refusesRequestsWithoutTheConfiguredTokens)
{
    // The tokens are set to known values so that wrong ones can be built beside them.
    FixtureServer server({"--developer-token", "dev-1", "--user-token", "user-1"});
    Api api(server);
    const std::vector<std::pair<std::string, httplib::Headers>> refused{
        {"no tokens", {}},
        {"wrong developer token", {{"Authorization", "Bearer dev-2"}, {"Music-User-Token", "user-1"}}},
        {"wrong user token", {{"Authorization", "Bearer dev-1"}, {"Music-User-Token", "user-2"}}},
        {"no user token", {{"Authorization", "Bearer dev-1"}}},
    };
    for (const auto& [label, headers] : refused) {
        const auto reply = api.send("GET", "/v1/me/library/songs", {}, headers);
        EXPECT_EQ(reply.status, 401) << label;
        EXPECT_EQ(reply.json["errors"][0]["status"].toString(), "401") << label;
    }
    // Catalog search needs only the developer token, while the library needs both.
    EXPECT_EQ(api.send("GET", "/v1/catalog/us/search?term=a&types=songs", {}, httplib::Headers{}).status, 401);
    EXPECT_EQ(
        api.send("GET", "/v1/catalog/us/search?term=a&types=songs", {}, {{{"Authorization", "Bearer dev-1"}}}).status,
        200);
    // The default headers hold both configured tokens, so the storefront answers.
    EXPECT_EQ(api.send("GET", "/v1/me/storefront").status, 200);
}

TEST(FixtureApiServer, ratingsRoundTripAndLibrarySongsShareTheirCatalogSongsRating)
{
    FixtureServer server;
    Api api(server);
    const auto songs = api.get("/v1/me/library/songs?limit=100")["data"].toArray();
    std::string libraryId;
    std::string catalogId;
    // Takes the first library song that has no rating yet, so the PUT creates one; if every song
    // is rated, the last one is used.
    for (const QJsonValue song : songs) {
        libraryId = song["id"].toString().toStdString();
        catalogId = song["attributes"]["playParams"]["catalogId"].toString().toStdString();
        if (api.send("GET", "/v1/me/ratings/library-songs/" + libraryId).status == 404) {
            break;
        }
    }
    const auto libraryPath = "/v1/me/ratings/library-songs/" + libraryId;
    const auto put = api.send("PUT", libraryPath, R"({"type":"rating","attributes":{"value":1}})");
    EXPECT_EQ(put.status, 200);
    EXPECT_EQ(put.json["data"][0]["attributes"]["value"].toInt(), 1);
    EXPECT_EQ(api.get(libraryPath)["data"][0]["attributes"]["value"].toInt(), 1);
    // Rating the library song also rates its catalog song.
    EXPECT_EQ(api.get("/v1/me/ratings/songs/" + catalogId)["data"][0]["type"].toString(), "ratings");

    // Deleting the catalog song's rating removes the library song's rating too, so the two share
    // one value.
    EXPECT_EQ(api.send("DELETE", "/v1/me/ratings/songs/" + catalogId).status, 204);
    EXPECT_EQ(api.send("GET", libraryPath).status, 404);

    // An empty body, an empty object, a value of 2 and an array are each refused.
    for (const auto* body : {"", "{}", R"({"type":"rating","attributes":{"value":2}})", "[1]"}) {
        EXPECT_EQ(api.send("PUT", libraryPath, body).status, 400) << body;
    }
    // A catalog id that names no song gets 404 even with a valid body.
    EXPECT_EQ(api.send("PUT", "/v1/me/ratings/songs/999", R"({"type":"rating","attributes":{"value":1}})").status, 404);
}

TEST(FixtureApiServer, createdPlaylistsAndAddedTracksAreListedAndReadOnlyPlaylistsRefuseWrites)
{
    FixtureServer server;
    Api api(server);
    const auto songs = api.get("/v1/me/library/songs?limit=3")["data"].toArray();
    const auto catalogSong = api.get("/v1/catalog/us/search?term=a&types=songs&limit=1")["results"]["songs"]["data"][0];
    // The new playlist starts with one library song and one catalog song, told apart by their
    // types.
    const auto created = api.send(
        "POST", "/v1/me/library/playlists",
        QJsonDocument(
            QJsonObject{
                {"attributes", QJsonObject{{"name", "Quillfern Selftest"}}},
                {"relationships",
                 QJsonObject{
                     {"tracks",
                      QJsonObject{{"data", QJsonArray{QJsonObject{{"id", songs[0]["id"]}, {"type", "library-songs"}},
                                                      QJsonObject{{"id", catalogSong["id"]}, {"type", "songs"}}}}}}}}})
            .toJson(QJsonDocument::Compact)
            .toStdString());
    ASSERT_EQ(created.status, 201) << created.body;
    const auto id = created.json["data"][0]["id"].toString().toStdString();
    EXPECT_TRUE(id.starts_with("p.")) << id;
    EXPECT_TRUE(created.json["data"][0]["attributes"]["canEdit"].toBool());

    const auto tracksPath = "/v1/me/library/playlists/" + id + "/tracks";
    const auto added =
        api.send("POST", tracksPath,
                 R"({"data":[{"id":")" + songs[2]["id"].toString().toStdString() + R"(","type":"library-songs"}]})");
    // Adding tracks answers 204 with no body.
    EXPECT_EQ(added.status, 204) << added.body;
    std::vector<std::string> names;
    for (const QJsonValue track : api.all(tracksPath + "?limit=100")) {
        names.push_back(name(track));
        EXPECT_EQ(track["type"].toString(), "library-songs");
    }
    // Tracks keep their order of addition and all come back as library songs, including the one
    // added from the catalog.
    EXPECT_EQ(names, (std::vector<std::string>{name(songs[0]), name(catalogSong), name(songs[2])}));

    bool listed = false;
    std::string readOnly;
    // Keeps the last read-only playlist seen; the demo account always has at least one.
    for (const QJsonValue playlist : api.all("/v1/me/library/playlists?limit=100")) {
        listed = listed || playlist["id"].toString().toStdString() == id;
        if (!playlist["attributes"]["canEdit"].toBool()) {
            readOnly = playlist["id"].toString().toStdString();
        }
    }
    EXPECT_TRUE(listed);
    const auto track =
        R"({"data":[{"id":")" + songs[1]["id"].toString().toStdString() + R"(","type":"library-songs"}]})";
    // A read-only playlist refuses writes with 403, and an unknown playlist gives 404.
    EXPECT_EQ(api.send("POST", "/v1/me/library/playlists/" + readOnly + "/tracks", track).status, 403);
    EXPECT_EQ(api.send("POST", "/v1/me/library/playlists/p.missing/tracks", track).status, 404);
    // An unknown library song in the data, or a body that is not JSON, gives 400.
    EXPECT_EQ(api.send("POST", tracksPath, R"({"data":[{"id":"i.missing","type":"library-songs"}]})").status, 400);
    EXPECT_EQ(api.send("POST", tracksPath, "not json").status, 400);
    // A name made only of spaces counts as no name when creating.
    EXPECT_EQ(api.send("POST", "/v1/me/library/playlists", R"({"attributes":{"name":"  "}})").status, 400);
}

// With the listing lagging two listings, a new playlist is left out of the next two pages of the
// playlists listing and shows in the third; it can be read by its id at once.
TEST(FixtureApiServer, aNewPlaylistIsListedOnlyAfterTheListingLag)
{
    // Every listing made after the creation counts toward the lag of two.
    FixtureServer server({QStringLiteral("--listing-lag"), QStringLiteral("2")});
    Api api(server);
    // Each call reads one listing page, so each call uses up one step of the lag.
    const auto listsIt = [&api](const std::string& id) {
        const QJsonArray listed = api.get("/v1/me/library/playlists?limit=100")["data"].toArray();
        return std::any_of(listed.begin(), listed.end(),
                           [&id](const QJsonValue& playlist) { return playlist["id"].toString().toStdString() == id; });
    };
    // Taken before the playlist exists, so this listing does not count toward the lag.
    const auto before = api.get("/v1/me/library/playlists?limit=100")["data"].toArray().size();
    const auto created = api.send("POST", "/v1/me/library/playlists", R"({"attributes":{"name":"Lagging"}})");
    ASSERT_EQ(created.status, 201) << created.body;
    const auto id = created.json["data"][0]["id"].toString().toStdString();
    // Reading a playlist by its id is not lagged.
    EXPECT_EQ(api.get("/v1/me/library/playlists/" + id)["data"][0]["id"].toString().toStdString(), id);
    EXPECT_FALSE(listsIt(id));
    // The second listing still leaves the playlist out, so its total equals the count from before;
    // the third listing, in listsIt, includes it.
    EXPECT_EQ(api.get("/v1/me/library/playlists?limit=100")["meta"]["total"].toInt(), before);
    EXPECT_TRUE(listsIt(id));
}

// A bounded burst from several clients at once: every write lands once and reads stay whole.
TEST(FixtureApiServer, concurrentWritesAndReadsAllLand)
{
    FixtureServer server;
    // Each of the 8 clients below adds a different one of these songs, so at least 8 library songs
    // are needed.
    const auto songs = Api(server).get("/v1/me/library/songs?limit=8")["data"].toArray();
    const auto created = Api(server).send("POST", "/v1/me/library/playlists", R"({"attributes":{"name":"Burst"}})");
    ASSERT_EQ(created.status, 201);
    const auto tracksPath =
        "/v1/me/library/playlists/" + created.json["data"][0]["id"].toString().toStdString() + "/tracks";
    constexpr int clients = 8;
    constexpr int writesEach = 15;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        const auto body =
            R"({"data":[{"id":")" + songs[client]["id"].toString().toStdString() + R"(","type":"library-songs"}]})";
        // body is copied into each thread; server, tracksPath and failures are shared by reference
        // and outlive the threads because all of them are joined below.
        threads.emplace_back([&, body] {
            Api api(server);
            for (int write = 0; write < writesEach; ++write) {
                // Each failed write counts once, and so does each read that did not return a full
                // page of 25 songs.
                failures += api.send("POST", tracksPath, body).status != 204;
                failures += api.send("GET", "/v1/me/library/songs?limit=25").json["data"].toArray().size() != 25;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    // 8 clients each writing one track 15 times must leave exactly 120 tracks.
    EXPECT_EQ(Api(server).all(tracksPath + "?limit=100").size(), clients * writesEach);
}

TEST(FixtureApiServer, injectsFailuresStatusesMalformedBodiesRedirectsAndDelays)
{
    // Fault patterns are regular expressions matched against the request path and query. The delay
    // pattern has an '=' of its own, yet the delay still parses as 300 ms, and the redirect URL
    // keeps the '=' of its query.
    FixtureServer server({"--fail", "^/v1/me/storefront", "--status", "/ratings/=429", "--malformed", "recent/played",
                          "--redirect", "recommendations=http://127.0.0.1:9/elsewhere?a=b", "--delay-ms",
                          "search\\?term=slow=300"});
    Api api(server);
    const auto failed = api.send("GET", "/v1/me/storefront");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.json["errors"][0]["status"].toString(), "500");
    // Any path containing /ratings/ gets the configured 429 instead of its normal answer.
    EXPECT_EQ(api.send("GET", "/v1/me/ratings/songs/1").status, 429);
    const auto malformed = api.send("GET", "/v1/me/recent/played");
    // A malformed answer keeps status 200, but its body does not parse as JSON.
    EXPECT_EQ(malformed.status, 200);
    QJsonParseError parse{};
    QJsonDocument::fromJson(QByteArray::fromStdString(malformed.body), &parse);
    EXPECT_NE(parse.error, QJsonParseError::NoError);
    const auto redirected = api.send("GET", "/v1/me/recommendations");
    EXPECT_EQ(redirected.status, 302);
    // httplib does not follow redirects by default, so the 302 and its Location come back as
    // given.
    EXPECT_EQ(redirected.location, "http://127.0.0.1:9/elsewhere?a=b");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(api.send("GET", "/v1/catalog/us/search?term=slow&types=songs").status, 200);
    // A steady clock is used so that the measured time cannot jump.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // A request that no pattern matches answers normally.
    EXPECT_EQ(api.send("GET", "/v1/me/library/songs?limit=1").status, 200);
}

// Requests on their own connections each wait the latency side by side: all of them have arrived
// before the first answer goes out, more of them than the server's default thread count.
TEST(FixtureApiServer, latencyDelaysEveryAnswerWithoutQueueingConcurrentRequests)
{
    // 3 s leaves time for all 24 requests to arrive before the first answer is due.
    constexpr auto latency = std::chrono::milliseconds(3000);
    FixtureServer server({"--latency-ms", QString::number(latency.count())});
    constexpr int clients = 24;
    std::atomic<int> answered = 0;
    std::atomic<int> tooEarly = 0;
    // Joined on every way out, before the server stops.
    std::vector<std::jthread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&] {
            const auto start = std::chrono::steady_clock::now();
            const auto reply = Api(server).send("GET", "/v1/me/library/songs?limit=1");
            // Counts a reply that failed, or that came back before the latency had run out.
            tooEarly += reply.status != 200 || std::chrono::steady_clock::now() - start < latency;
            ++answered;
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until the server has recorded all 24 requests, or until 60 s have passed.
    while (server.requests().size() < clients && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // No thread may have its answer yet, so every request was received while the others were still
    // waiting.
    EXPECT_EQ(answered, 0) << "requests waited for earlier answers before they were taken";
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(clients));
    // Clearing the vector joins every thread, so tooEarly is final when it is read.
    threads.clear();
    EXPECT_EQ(tooEarly, 0);
}

TEST(FixtureApiServer, searchSuggestionsHomeAndRelationshipsAnswerInTheWebApiShapes)
{
    FixtureServer server;
    Api api(server);
    // The 41st library song; its title, upper-cased and percent-encoded, must still find its
    // catalog song, so search ignores case.
    const auto song = api.get("/v1/me/library/songs?offset=40&limit=1")["data"][0];
    const auto title = QString::fromStdString(name(song));
    const auto term = QUrl::toPercentEncoding(title.toUpper()).toStdString();
    const auto results =
        api.get("/v1/catalog/us/search?term=" + term + "&types=songs,albums,artists,playlists&limit=25");
    bool found = false;
    for (const QJsonValue item : results["results"]["songs"]["data"].toArray()) {
        found = found || item["id"].toString() == song["attributes"]["playParams"]["catalogId"].toString();
    }
    EXPECT_TRUE(found) << title.toStdString();
    // A term that matches nothing gives a results object with no keys at all, rather than empty
    // lists.
    EXPECT_EQ(api.get("/v1/catalog/us/search?term=zzzzqqq&types=songs")["results"].toObject().size(), 0);
    // A missing term and a limit above 25 are both refused.
    EXPECT_EQ(api.send("GET", "/v1/catalog/us/search?types=songs").status, 400);
    EXPECT_EQ(api.send("GET", "/v1/catalog/us/search?term=a&types=songs&limit=26").status, 400);

    // The title's first word is a prefix of it, and it must yield both term and top-result
    // suggestions.
    const auto firstWord = title.split(' ').first().toStdString();
    const auto suggestions = api.get("/v1/catalog/us/search/suggestions?term=" + firstWord +
                                     "&kinds=terms,topResults&types=songs,albums,artists,playlists&limit=5");
    std::set<QString> kinds;
    for (const QJsonValue suggestion : suggestions["results"]["suggestions"].toArray()) {
        kinds.insert(suggestion["kind"].toString());
        // Term suggestions carry a searchTerm; top results carry a resource with an id in content.
        if (suggestion["kind"] == "terms") {
            EXPECT_FALSE(suggestion["searchTerm"].toString().isEmpty());
        } else {
            EXPECT_FALSE(suggestion["content"]["id"].toString().isEmpty());
        }
    }
    EXPECT_EQ(kinds, (std::set<QString>{"terms", "topResults"}));

    // all follows the next links, so 25 counts every recently played item across all pages.
    EXPECT_EQ(api.all("/v1/me/recent/played").size(), 25);
    const auto groups = api.get("/v1/me/recommendations")["data"].toArray();
    ASSERT_GE(groups.size(), 3);
    // The first recommendation group must hold 12 items.
    EXPECT_EQ(groups[0]["relationships"]["contents"]["data"].toArray().size(), 12);
    EXPECT_FALSE(groups[0]["attributes"]["title"]["stringForDisplay"].toString().isEmpty());

    const auto album = api.get("/v1/catalog/us/songs/" +
                               song["attributes"]["playParams"]["catalogId"].toString().toStdString() + "/albums");
    const auto albumId = album["data"][0]["id"].toString().toStdString();
    const auto tracks = api.get("/v1/catalog/us/albums/" + albumId + "/tracks")["data"].toArray();
    // The album's tracks relationship lists as many tracks as its trackCount says.
    EXPECT_EQ(tracks.size(), album["data"][0]["attributes"]["trackCount"].toInt());
    const auto artist = api.get("/v1/catalog/us/albums/" + albumId + "/artists")["data"][0];
    EXPECT_FALSE(api.get("/v1/catalog/us/artists/" + artist["id"].toString().toStdString() + "/view/top-songs")["data"]
                     .toArray()
                     .isEmpty());
    // Catalog ids are digits, but 1 names no song; the songs route without an id answers 400.
    EXPECT_EQ(api.send("GET", "/v1/catalog/us/songs/1").status, 404);
    EXPECT_EQ(api.send("GET", "/v1/catalog/us/songs").status, 400);
}

TEST(FixtureApiServer, servesArtworkOfTheAskedSizeAndPreviewTones)
{
    FixtureServer server;
    Api api(server);
    const auto song = api.get("/v1/catalog/us/search?term=a&types=songs&limit=1")["results"]["songs"]["data"][0];
    auto artwork = song["attributes"]["artwork"]["url"].toString();
    // Strips the server's base URL so that the absolute artwork and preview URLs become paths for
    // the client; url is a copy, so remove leaves the caller's string alone.
    const auto path = [&](QString url) { return url.remove(server.baseUrl()).toStdString(); };
    // replace changes artwork in place, which is why the 0x64 case below starts again from the
    // song's URL.
    const auto image = api.send("GET", path(artwork.replace("{w}", "64").replace("{h}", "48")));
    EXPECT_EQ(image.status, 200);
    // The PNG must decode to exactly the width and height put into the template.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(image.body), "PNG").size(), QSize(64, 48));
    EXPECT_EQ(api.send("GET", "/artwork/nothing/64x64.png").status, 404);
    // A zero width gives 400, while an unknown artwork key gives 404.
    EXPECT_EQ(api.send("GET", path(song["attributes"]["artwork"]["url"].toString().replace("{w}x{h}", "0x64"))).status,
              400);

    const auto preview = api.send("GET", path(song["attributes"]["previews"][0]["url"].toString()));
    EXPECT_EQ(preview.status, 200);
    ASSERT_GT(preview.body.size(), 44u);
    EXPECT_EQ(preview.body.substr(0, 4), "RIFF");
    EXPECT_EQ(preview.body.substr(8, 8), "WAVEfmt ");
    // A 44-byte header plus 8 × 44100 × 4 bytes of data, 1,411,244 bytes in all.
    EXPECT_EQ(preview.body.size(), 44u + 8 * 44100 * 4);
}

} // namespace
} // namespace qf::fixture
