#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicKitError.h"
#include "platform/musickit/MusicLibraryRequest.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/musickit/tests/LoopbackServer.h"
#include "tests/support/Await.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qf {
namespace {

using test::await;
using test::LoopbackServer;

// Replaces the answer for the page at one offset; returns false to leave it as it is.
using PageFault = std::function<bool(int offset, httplib::Response&)>;

std::string songJSON(int index)
{
    return R"({"id": "i.)" + std::to_string(index) + R"(", "type": "library-songs", "attributes": {"name": "S"}})";
}

// A library of `total` songs at the offset and limit asked for, with "next" links; `told` is the
// "meta.total" its pages carry (none: no meta at all).
void serveSongs(httplib::Server& server, int total, std::optional<double> told, PageFault fault = {})
{
    server.Get("/v1/me/library/songs", [=](const httplib::Request& request, httplib::Response& response) {
        const int offset = request.has_param("offset") ? std::stoi(request.get_param_value("offset")) : 0;
        if (fault && fault(offset, response)) {
            return;
        }
        const int limit = std::stoi(request.get_param_value("limit"));
        const int end = std::min(total, offset + limit);
        std::string data;
        for (int index = offset; index < end; ++index) {
            data += (data.empty() ? "" : ",") + songJSON(index);
        }
        std::string body = R"({"data": [)" + data + "]";
        if (told) {
            body += R"(, "meta": {"total": )" + std::to_string(*told) + "}";
        }
        if (end < total) {
            body += R"(, "next": "/v1/me/library/songs?offset=)" + std::to_string(end) + "\"";
        }
        response.set_content(body + "}", LoopbackServer::jsonType);
    });
}

std::vector<std::string> songIDs(int count)
{
    std::vector<std::string> ids;
    for (int index = 0; index < count; ++index) {
        ids.push_back("i." + std::to_string(index));
    }
    return ids;
}

std::vector<std::string> readAll(MusicAPIClient& client)
{
    return await(MusicLibraryRequest<Song>::all(client, [](Song&& song) { return song.id.rawValue.toStdString(); }));
}

std::vector<int> offsetsAsked(LoopbackServer& server)
{
    std::vector<int> offsets;
    for (const LoopbackServer::Received& received : server.received()) {
        const auto offset = received.params.find("offset");
        offsets.push_back(offset == received.params.end() ? 0 : std::stoi(offset->second));
    }
    return offsets;
}

class ConcurrentPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QUILLFERN_DEVELOPER_TOKEN", "tok-dev");
        qputenv("QUILLFERN_MUSIC_USER_TOKEN", "tok-user");
        MusicTokens::reload();
    }
};

// Whatever the total says, the read gives the list its "next" links give, in order, asking for
// each page once: without a total page by page, with one side by side and then by the links past
// a total that falls short.
TEST_F(ConcurrentPagesTest, PagesReadSideBySideGiveTheListTheLinksGive)
{
    struct Case {
        const char* name;
        std::optional<double> told;
        bool sideBySide;
    };
    for (const Case& c : {Case{"no total", std::nullopt, false}, Case{"exact total", 750, true},
                          Case{"total short of the list", 650, true}, Case{"total past the list", 900, true},
                          Case{"total that is not a count", 750.5, false}}) {
        LoopbackServer server;
        serveSongs(server.server(), 750, c.told);
        MusicAPIClient client(server.baseURL());

        EXPECT_EQ(readAll(client), songIDs(750)) << c.name;

        std::vector<int> offsets = offsetsAsked(server);
        for (const LoopbackServer::Received& received : server.received()) {
            EXPECT_EQ(received.params.find("limit")->second, "100") << c.name;
        }
        if (!c.sideBySide) {
            EXPECT_EQ(offsets, (std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700})) << c.name;
            continue;
        }
        std::sort(offsets.begin(), offsets.end());
        EXPECT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end()) << c.name << ": a page twice";
        EXPECT_GE(offsets.size(), 8u) << c.name;
    }
}

// A page in the middle that fails, whichever check it fails, fails the read with its error.
TEST_F(ConcurrentPagesTest, AFailingMiddlePageFailsTheRead)
{
    struct Case {
        const char* name;
        std::string body;
        int status;
        MusicKitError::Kind kind;
    };
    const std::string song = songJSON(300);
    for (const Case& c : {
             Case{"server error", "{}", 500, MusicKitError::Kind::http},
             Case{"data not a list", R"({"data": {}})", 200, MusicKitError::Kind::malformed},
             Case{"not JSON", "<html>", 200, MusicKitError::Kind::malformed},
             Case{"bad item", R"({"data": [{"type": "library-songs"}]})", 200, MusicKitError::Kind::malformed},
             Case{"link off the API", R"({"data": [], "next": "http://elsewhere.example/v1/me/library/songs"})", 200,
                  MusicKitError::Kind::badURL},
             Case{"link to another list", R"({"data": [], "next": "/v1/me/library/albums?offset=400"})", 200,
                  MusicKitError::Kind::malformed},
         }) {
        LoopbackServer server;
        serveSongs(server.server(), 1500, 1500, [&c](int offset, httplib::Response& response) {
            if (offset != 300) {
                return false;
            }
            response.status = c.status;
            response.set_content(c.body, LoopbackServer::jsonType);
            return true;
        });
        MusicAPIClient client(server.baseURL());
        try {
            readAll(client);
            ADD_FAILURE() << c.name << ": the read succeeded";
        } catch (const MusicKitError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
        }
    }
}

// A made-up total past the page cap fails before any page after the first is asked for.
TEST_F(ConcurrentPagesTest, ATotalPastThePageCapAsksForNothingMore)
{
    LoopbackServer server;
    serveSongs(server.server(), 1000, 1.0e12);
    MusicAPIClient client(server.baseURL());
    try {
        readAll(client);
        ADD_FAILURE() << "the read succeeded";
    } catch (const MusicKitError& error) {
        EXPECT_EQ(error.kind(), MusicKitError::Kind::tooManyPages);
    }
    EXPECT_EQ(server.received().size(), 1u);
}

// The first pages after the first wait at the server until as many as the bound allows are there
// at once (or a while), so a client that kept fewer in flight would show it too.
TEST_F(ConcurrentPagesTest, NoMorePagesInFlightThanTheBound)
{
    constexpr int bound = 3;
    LoopbackServer server;
    std::mutex mutex;
    std::condition_variable changed;
    int inFlight = 0;
    int most = 0;
    serveSongs(server.server(), 1000, 1000, [&](int offset, httplib::Response&) {
        if (offset == 0) {
            return false;
        }
        std::unique_lock lock(mutex);
        most = std::max(most, ++inFlight);
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(2), [&] { return most >= bound; });
        --inFlight;
        return false;
    });
    MusicAPIClient::Limits limits;
    limits.pagesInFlight = bound;
    MusicAPIClient client(server.baseURL(), limits);

    EXPECT_EQ(readAll(client), songIDs(1000));
    const std::lock_guard lock(mutex);
    EXPECT_EQ(most, bound);
}

} // namespace
} // namespace qf
