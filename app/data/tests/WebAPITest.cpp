/*
 * Tests the write and rating calls of MusicService against a loopback HTTP server whose answers
 * each test sets. The fixture sends every POST, PUT and DELETE to one handler that records the
 * body and answers with status and reply. GETs with no route of their own get the same answer
 * through the error handler. A test therefore sets those two fields, makes its calls and then
 * checks the method, path and body the service sent. The cases cover the exact requests of writes,
 * which statuses count as refusals, calls refused before any request, how a rating reads as loved,
 * and paging and text bounds for playlist tracks.
 */
#include "app/data/MusicService.h"
#include "app/data/tests/ServiceTesting.h"
#include "platform/musickit/MusicItemDecoder.h"
#include "platform/musickit/tests/LoopbackServer.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace qf {
namespace {

using test::await;
using test::LoopbackServer;

// One track of each kind the service tells apart; the library id holds a slash and a question
// mark, so request paths must percent-encode it as i.a%2Fb%3Fc.
const Track catalogSong(ItemRef::catalog("1440"), "One", "A", "B", 60);
const Track librarySong(ItemRef::library("i.a/b?c"), "Two", "A", "B", 60);
const Track localSong(ItemRef::local(Url::fromLocalPath("/music/x.mp3")), "Three", "A", "B", 60);

// Bodies are compared as parsed JSON objects, so key order and spacing do not matter; text that is
// not a JSON object parses to an empty object.
QJsonObject json(const std::string& body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// Turns a call into the message of the std::exception it throws, or the text no error, so expected
// messages can be listed in tables.
std::string errorText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

class WebAPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useTestTokens();
        // GETs with no route of their own, such as rating reads, get the test's status and reply
        // from here.
        server.server().set_error_handler([this](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(reply, LoopbackServer::jsonType);
        });
        // The body arrives after the request is recorded, so writes keep their own list.
        const auto write = [this](const httplib::Request& request, httplib::Response& response) {
            // Guards bodies, because httplib may run handlers on several worker threads.
            std::lock_guard lock(mutex);
            bodies.push_back(request.body);
            response.status = status;
            response.set_content(reply, LoopbackServer::jsonType);
        };
        // The pattern .* matches every path, so each write is recorded whatever its target.
        server.server().Post(".*", write);
        server.server().Put(".*", write);
        server.server().Delete(".*", write);
    }

    // Everything the server got, apart from the storefront.
    std::vector<LoopbackServer::Received> requests() { return server.received(); }

    LoopbackServer server;
    MusicService service{server.baseURL(), {}};
    // The status and body every handler answers with; each case sets them before its call.
    int status = 200;
    std::string reply = "{}";
    std::mutex mutex;
    std::vector<std::string> bodies;
};

TEST_F(WebAPITest, WritesSendTheExactMethodPathAndBody)
{
    // The reply gives a newly created playlist the id p.new.
    reply = R"({"data": [{"id": "p.new"}]})";
    await(service.setLoved(true, catalogSong));
    await(service.setLoved(false, librarySong));
    const std::optional<Collection> created =
        await(service.createPlaylist("Road & Rail", {catalogSong, localSong, librarySong}));
    await(service.createPlaylist("Empty", {}));
    await(service.add({librarySong, localSong}, Collection(ItemRef::library("p.1/x"), ItemKind::playlist, "Mine", "")));
    await(service.add({}, Collection(ItemRef::library("p.2"), ItemKind::playlist, "Mine", "")));

    const auto received = requests();
    // Six calls make six requests: an empty track list does not skip the request, and the local
    // song is left out instead of failing the call.
    ASSERT_EQ(received.size(), 6u);
    ASSERT_EQ(bodies.size(), 6u);
    // Loving a catalog song PUTs a rating of 1 under songs, and unloving a library song DELETEs
    // under library-songs with no body. Creating a playlist lists only the catalog and library
    // songs and leaves out relationships when there are none. Adding to a playlist encodes the
    // playlist's id in the path and still posts an empty data list.
    const struct {
        const char* method;
        const char* path;
        const char* body;
    } expected[] = {
        {"PUT", "/v1/me/ratings/songs/1440", R"({"type":"rating","attributes":{"value":1}})"},
        {"DELETE", "/v1/me/ratings/library-songs/i.a%2Fb%3Fc", ""},
        {"POST", "/v1/me/library/playlists",
         R"({"attributes":{"name":"Road & Rail"},"relationships":{"tracks":{"data":[{"id":"1440","type":"songs"},{"id":"i.a/b?c","type":"library-songs"}]}}})"},
        {"POST", "/v1/me/library/playlists", R"({"attributes":{"name":"Empty"}})"},
        {"POST", "/v1/me/library/playlists/p.1%2Fx/tracks", R"({"data":[{"id":"i.a/b?c","type":"library-songs"}]})"},
        {"POST", "/v1/me/library/playlists/p.2/tracks", R"({"data":[]})"},
    };
    for (std::size_t index = 0; index < received.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(received[index].method, expected[index].method);
        EXPECT_EQ(received[index].target, expected[index].path);
        // An empty expected body means the request must carry none, and its content type is then
        // not checked.
        if (*expected[index].body) {
            EXPECT_EQ(received[index].contentType, "application/json");
            EXPECT_EQ(json(bodies[index]), json(expected[index].body)) << bodies[index];
        } else {
            EXPECT_EQ(bodies[index], "");
        }
    }
    ASSERT_TRUE(created);
    // The created collection takes its id from the reply and its name from the call, with the
    // subtitle Playlist and true as its last argument.
    EXPECT_EQ(*created,
              Collection(ItemRef::library("p.new"), ItemKind::playlist, "Road & Rail", "Playlist", std::nullopt, true));
}

TEST_F(WebAPITest, StatusesOutsideTwoHundredsAreRefusals)
{
    // Only 200 to 299 succeed; 199 and 300 are refused just like 404, with the status in the
    // message.
    const struct {
        int status;
        const char* error;
    } cases[] = {
        {199, "Apple Music refused the change (HTTP 199)."},
        {200, "no error"},
        {299, "no error"},
        {300, "Apple Music refused the change (HTTP 300)."},
        {404, "Apple Music refused the change (HTTP 404)."},
    };
    for (const auto& example : cases) {
        status = example.status;
        EXPECT_EQ(errorText([&] { await(service.setLoved(true, catalogSong)); }), example.error) << example.status;
    }
}

TEST_F(WebAPITest, RefusedWithoutARequest)
{
    // A library ref whose id starts with pending: counts as a playlist still being created, as the
    // expected message below shows.
    const Collection pending(ItemRef::library("pending:Road"), ItemKind::playlist, "Road", "Playlist", std::nullopt,
                             true);
    // Each call fails before reaching the server: loving a local song and adding to a catalog
    // playlist share one message, and a catalog id of .. gives the could-not-be-built message.
    const struct {
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {[&] { await(service.setLoved(true, localSong)); }, "Only your own library playlists can be changed."},
        {[&] { await(service.add({catalogSong}, pending)); },
         "The playlist \"Road\" is still being created; try again in a moment."},
        {[&] { await(service.add({catalogSong}, Collection(ItemRef::catalog("pl.1"), ItemKind::playlist, "P", ""))); },
         "Only your own library playlists can be changed."},
        {[&] { await(service.setLoved(true, Track(ItemRef::catalog(".."), "X", "", "", 1))); },
         "That request could not be built."},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(errorText(example.call), example.error);
    }
    // Reading the tracks of a pending playlist gives an empty list and the loved state of a local
    // song reads as false; none of these calls sent a request.
    EXPECT_TRUE(await(service.tracks(pending)).empty());
    EXPECT_FALSE(await(service.isLoved(localSong)));
    EXPECT_TRUE(requests().empty());
}

TEST_F(WebAPITest, LovedOnlyForARatingOfOne)
{
    // Loved depends only on the first rating's value being 1, even under a 404 status; a value of
    // -1 or 0, an empty list, an error body and text that is not JSON all read as not loved.
    const struct {
        int status;
        const char* reply;
        bool loved;
    } cases[] = {
        {200, R"({"data": [{"attributes": {"value": 1}}]})", true},
        {404, R"({"data": [{"attributes": {"value": 1}}]})", true},
        {200, R"({"data": [{"attributes": {"value": -1}}]})", false},
        {200, R"({"data": [{"attributes": {"value": 0}}]})", false},
        {200, R"({"data": []})", false},
        {404, R"({"errors": [{"status": "404"}]})", false},
        {200, "not json", false},
    };
    for (const auto& example : cases) {
        status = example.status;
        reply = example.reply;
        EXPECT_EQ(await(service.isLoved(librarySong)), example.loved) << example.reply;
    }
    // Ratings of library songs are read from the library-songs path, with the id encoded.
    EXPECT_EQ(requests().back().target, "/v1/me/ratings/library-songs/i.a%2Fb%3Fc");
}

TEST_F(WebAPITest, PlaylistTracksFollowEveryPage)
{
    server.server().Get("/v1/me/library/playlists", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"data": []})", LoopbackServer::jsonType);
    });
    server.server().Get(R"(/v1/me/library/playlists/p\.9/tracks)",
                        [](const httplib::Request& request, httplib::Response& response) {
                            // The first request has no offset; the next links point to offsets 1
                            // and 2, the second written without its leading slash.
                            const std::string offset = request.get_param_value("offset");
                            if (offset.empty()) {
                                response.set_content(R"({"data": [{"id": "i.1", "attributes": {"name": "First",
                                    "artistName": "A", "albumName": "B", "durationInMillis": 61500, "trackNumber": 2,
                                    "artwork": {"url": "https://art/{w}x{h}.jpg"}}}, {"id": "i.skip"}],
                                    "next": "/v1/me/library/playlists/p.9/tracks?offset=1"})",
                                                     LoopbackServer::jsonType);
                            } else if (offset == "1") {
                                response.set_content(R"({"data": [{"id": "i.2", "attributes": {}}],
                                    "next": "v1/me/library/playlists/p.9/tracks?offset=2"})",
                                                     LoopbackServer::jsonType);
                            } else {
                                response.set_content(R"({"data": [{"id": "i.3", "attributes": {"trackNumber": 1.5}}]})",
                                                     LoopbackServer::jsonType);
                            }
                        });
    // Three tracks come from three pages: the item with no attributes, i.skip, is dropped, while
    // an empty attributes object still gives a track.
    const std::vector<Track> tracks =
        await(service.tracks(Collection(ItemRef::library("p.9"), ItemKind::playlist, "Mine", "")));
    ASSERT_EQ(tracks.size(), 3u);
    // 61500 milliseconds become 61.5 seconds, and artwork that carries only a URL keeps both
    // colours empty.
    EXPECT_EQ(tracks[0], Track(ItemRef::library("i.1"), "First", "A", "B", 61.5,
                               ArtworkRef("https://art/{w}x{h}.jpg", std::nullopt, std::nullopt), 2));
    EXPECT_EQ(tracks[1], Track(ItemRef::library("i.2"), "", "", "", 0));
    // A track number of 1.5 is not a whole number and is dropped.
    EXPECT_EQ(tracks[2].trackNumber(), std::nullopt);
    std::vector<std::string> pages;
    for (const auto& received : requests()) {
        if (received.path == "/v1/me/library/playlists/p.9/tracks") {
            pages.push_back(received.target.substr(received.path.size()));
        }
    }
    // Only the first page carries limit=100; later pages follow each next link as given, including
    // the one without a leading slash.
    EXPECT_EQ(pages, (std::vector<std::string>{"?limit=100", "?offset=1", "?offset=2"}));
}

// A playlist's track keeps a bounded title; an id too long to keep whole leaves its item out.
TEST_F(WebAPITest, PlaylistTrackTextsAreBounded)
{
    // One mebibyte, far beyond MusicItemDecoder::maximumTextLength, used for the title, the
    // artist, the artwork URL and the second item's id.
    const std::string huge(1024 * 1024, 'x');
    const std::string page = R"({"data": [{"id": "i.1", "attributes": {"name": ")" + huge + R"(", "artistName": ")" +
                             huge + R"(", "artwork": {"url": ")" + huge + R"("}}}, {"id": ")" + huge +
                             R"(", "attributes": {"name": "Second"}}]})";
    server.server().Get(R"(/v1/me/library/playlists/p\.9/tracks)",
                        [page](const httplib::Request&, httplib::Response& response) {
                            response.set_content(page, LoopbackServer::jsonType);
                        });
    const std::vector<Track> tracks =
        await(service.tracks(Collection(ItemRef::library("p.9"), ItemKind::playlist, "Mine", "")));
    // The second item is dropped for its oversized id, while the first keeps a title and artist
    // cut to the bound and loses its artwork entirely.
    ASSERT_EQ(tracks.size(), 1u);
    const auto bound = static_cast<std::size_t>(MusicItemDecoder::maximumTextLength);
    EXPECT_EQ(tracks[0].title(), huge.substr(0, bound));
    EXPECT_EQ(tracks[0].artist().size(), bound);
    EXPECT_EQ(tracks[0].artwork(), std::nullopt);
}

} // namespace
} // namespace qf
