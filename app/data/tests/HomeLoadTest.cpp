/*
 * Tests MusicService Home loading against a loopback server that the helpers script from strings
 * of kind letters. `serveRecent` pages recently played items using offset, limit and a next link,
 * and `serveRecommendations` answers with groups of items. The tests check the caps of 20, that a
 * station from Home queues without a request, and how failed halves are reported. Item names equal
 * their ids, so expected titles can be written as "recent.N" or "gG.I".
 */
#include "app/data/MusicService.h"
#include "app/data/tests/ServiceTesting.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/tests/LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

using test::await;
using test::LoopbackServer;

// One Home item: "a" an album, "p" a playlist, "r" a station, "s" a song (which Home skips).
std::string itemJSON(char kind, const std::string& id)
{
    // Any letter other than a, p or r gives a song.
    switch (kind) {
    case 'a':
        return R"({"id": ")" + id + R"(", "type": "albums", "attributes": {"name": ")" + id +
               R"(", "artistName": "Artist"}})";
    case 'p':
        return R"({"id": ")" + id + R"(", "type": "playlists", "attributes": {"name": ")" + id + R"("}})";
    case 'r':
        return R"({"id": ")" + id + R"(", "type": "stations", "attributes": {"name": ")" + id + R"("}})";
    default:
        return R"({"id": ")" + id + R"(", "type": "songs", "attributes": {"name": ")" + id + R"("}})";
    }
}

// The recently played items, in the pages the client asks for; kinds[i] is the kind of item i.
void serveRecent(LoopbackServer& server, std::string kinds)
{
    server.server().Get("/v1/me/recent/played", [kinds](const httplib::Request& request, httplib::Response& response) {
        // Without parameters, a page starts at 0 with 10 items. For example, 25 kinds give pages
        // 0–9, 10–19 and 20–24.
        const std::size_t offset = request.has_param("offset") ? std::stoul(request.get_param_value("offset")) : 0;
        const std::size_t limit = request.has_param("limit") ? std::stoul(request.get_param_value("limit")) : 10;
        // The cap on `end` keeps reads inside `kinds`. An offset past the end gives an empty page,
        // because the loop does not run.
        const std::size_t end = std::min(kinds.size(), offset + limit);
        std::string data;
        for (std::size_t index = offset; index < end; ++index) {
            data += (data.empty() ? "" : ",") + itemJSON(kinds[index], "recent." + std::to_string(index));
        }
        // The next link carries only the offset, so the follow-up page uses the default limit of
        // 10.
        const std::string next =
            end < kinds.size() ? R"(, "next": "/v1/me/recent/played?offset=)" + std::to_string(end) + "\"" : "";
        response.set_content(R"({"data": [)" + data + "]" + next + "}", LoopbackServer::jsonType);
    });
}

// One recommendation group per text, each character the kind of one of its items.
void serveRecommendations(LoopbackServer& server, std::vector<std::string> groups)
{
    // Items are named g<group>.<index>, and every group has the same display title.
    server.server().Get("/v1/me/recommendations", [groups](const httplib::Request&, httplib::Response& response) {
        std::string data;
        for (std::size_t group = 0; group < groups.size(); ++group) {
            std::string items;
            for (std::size_t index = 0; index < groups[group].size(); ++index) {
                const std::string id = "g" + std::to_string(group) + "." + std::to_string(index);
                items += (items.empty() ? "" : ",") + itemJSON(groups[group][index], id);
            }
            data +=
                std::string(data.empty() ? "" : ",") + R"({"id": "group)" + std::to_string(group) +
                R"(", "attributes": {"title": {"stringForDisplay": "For You"}}, "relationships": {"contents": {"data": [)" +
                items + "]}}}";
        }
        response.set_content(R"({"data": [)" + data + "]}", LoopbackServer::jsonType);
    });
}

void fail(LoopbackServer& server, const std::string& path)
{
    // Any GET on the path answers 500 with an empty body.
    server.server().Get(path, [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
}

std::vector<std::string> titles(const std::vector<Collection>& entries)
{
    std::vector<std::string> result;
    for (const Collection& entry : entries) {
        result.push_back(entry.title());
    }
    return result;
}

// Half-open range, so `names("g0.", 0, 10)` gives g0.0 to g0.9.
std::vector<std::string> names(const std::string& prefix, int from, int to)
{
    std::vector<std::string> result;
    for (int index = from; index < to; ++index) {
        result.push_back(prefix + std::to_string(index));
    }
    return result;
}

class HomeLoadTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTestTokens(); }
};

// Recently played keeps its first 20 items (a skipped kind still counts); recommendations take the
// first 10 of each of the first 3 groups and keep the first 20 of those.
TEST_F(HomeLoadTest, CutsRecentlyPlayedAndRecommendationsToTwenty)
{
    struct Case {
        std::string recent;
        std::vector<std::string> groups;
        std::vector<std::string> recentlyPlayed;
        std::vector<std::string> recommendations;
    };
    std::vector<std::string> twoFullGroups = names("g0.", 0, 10);
    for (std::string& name : names("g1.", 0, 10)) {
        twoFullGroups.push_back(name);
    }
    std::vector<std::string> smallGroupsFirst = {"g0.1", "g0.2", "g1.0", "g1.1", "g1.2", "g1.3"};
    for (std::string& name : names("g2.", 0, 10)) {
        smallGroupsFirst.push_back(name);
    }
    // In case 1, recent.0 is a song that is skipped but still fills one of the 20 slots. Ten items
    // from each of groups 0 and 1 reach the cap of 20, so groups 2 and 3 add nothing. In case 2,
    // song g0.0 is skipped, which leaves 2 + 4 + 10 = 16 items, and group 3 is past the third
    // group. Case 3 loads empty.
    const std::vector<Case> cases = {
        {"sappappappappappappappappappa",
         {"aaaaaaaaaaaa", "pppppppppppp", "aaaaa", "aaaaa"},
         names("recent.", 1, 20),
         twoFullGroups},
        {"ar", {"saa", "aaaa", "aaaaaaaaaaaa", "aaaaaaaaaa"}, {"recent.0", "recent.1"}, smallGroupsFirst},
        {"", {}, {}, {}},
    };
    for (const Case& scenario : cases) {
        LoopbackServer server;
        serveRecent(server, scenario.recent);
        serveRecommendations(server, scenario.groups);
        MusicService service(server.baseURL(), {});
        const HomeUpdate home = await(service.loadHome());
        // Empty but successful responses still give both halves, as empty lists.
        ASSERT_TRUE(home.recentlyPlayed && home.recommendations);
        EXPECT_EQ(titles(*home.recentlyPlayed), scenario.recentlyPlayed) << scenario.recent;
        EXPECT_EQ(titles(*home.recommendations), scenario.recommendations) << scenario.recent;
    }
}

TEST_F(HomeLoadTest, AStationFromHomePlaysWithoutARequest)
{
    LoopbackServer server;
    serveRecent(server, "");
    serveRecommendations(server, {"ar"});
    MusicService service(server.baseURL(), {});
    const HomeUpdate home = await(service.loadHome());
    ASSERT_TRUE(home.recommendations);
    ASSERT_EQ(home.recommendations->size(), 2u);
    // The "r" in the group makes the second item a station.
    const Collection& station = (*home.recommendations)[1];
    EXPECT_EQ(station.kind(), ItemKind::station);
    EXPECT_EQ(station.subtitle(), "Station");
    EXPECT_TRUE(station.ref().isCatalog());

    // The received count before and after shows that queueing the station sends nothing to the
    // server.
    const std::size_t before = server.received().size();
    const std::optional<QueueSource> source = await(service.queueSource(station));
    ASSERT_TRUE(source);
    EXPECT_TRUE(std::holds_alternative<Station>(*source));
    EXPECT_EQ(server.received().size(), before);
}

// A half whose request failed is absent, so that the caller keeps what it had; with both failed
// the load fails.
TEST_F(HomeLoadTest, AFailedHalfIsAbsentAndBothFailedFailTheLoad)
{
    {
        LoopbackServer server;
        serveRecent(server, "aa");
        // Only the failed half is absent; the other keeps its items.
        fail(server, "/v1/me/recommendations");
        MusicService service(server.baseURL(), {});
        const HomeUpdate home = await(service.loadHome());
        ASSERT_TRUE(home.recentlyPlayed);
        EXPECT_EQ(home.recentlyPlayed->size(), 2u);
        EXPECT_FALSE(home.recommendations);
    }
    {
        LoopbackServer server;
        fail(server, "/v1/me/recent/played");
        serveRecommendations(server, {"a"});
        MusicService service(server.baseURL(), {});
        const HomeUpdate home = await(service.loadHome());
        EXPECT_FALSE(home.recentlyPlayed);
        ASSERT_TRUE(home.recommendations);
        EXPECT_EQ(home.recommendations->size(), 1u);
    }
    {
        LoopbackServer server;
        fail(server, "/v1/me/recent/played");
        fail(server, "/v1/me/recommendations");
        MusicService service(server.baseURL(), {});
        // When both requests fail, the load throws instead of returning two absent halves.
        EXPECT_THROW(await(service.loadHome()), MusicKitError);
    }
}

} // namespace
} // namespace qf
