#include "app/shell/UpdateController.h"

#include "tests/support/EndlessServer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace qf {
namespace {

// A feed that comes a byte at a time is given up at its time limit, the user is told, and its
// connection closes.
TEST(UpdateController, AFeedThatTricklesInFailsAtItsTimeLimit)
{
    // Each controller outlives the judging: ending it would close every connection it holds.
    std::vector<std::unique_ptr<UpdateController>> controllers;
    std::optional<UpdateController::Outcome> outcome;
    EXPECT_TRUE(test::EndlessServer::closesAtItsDeadline(
        1, [&](const std::vector<test::EndlessServer*>& servers, std::chrono::milliseconds deadline) {
            outcome.reset();
            controllers.push_back(std::make_unique<UpdateController>(
                QUrl(servers[0]->url("/feed.xml")), QStringLiteral("1.0.0"),
                [&outcome](const UpdateController::Outcome& shown) { outcome = shown; }, nullptr, deadline));
            controllers.back()->checkForUpdates();
            ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 120000)) << "the check never ended";
            EXPECT_EQ(outcome->kind, UpdateController::Outcome::Kind::failed);
            EXPECT_EQ(outcome->error, "The update feed did not arrive in time.");
        }));
}

} // namespace
} // namespace qf
