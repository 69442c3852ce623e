#include "app/shell/UpdateController.h"

#include "tests/support/EndlessServer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>

namespace qf {
namespace {

// A feed that comes a byte at a time is given up at its time limit, the user is told, and its
// connection closes.
TEST(UpdateController, AFeedThatTricklesInFailsAtItsTimeLimit)
{
    test::EndlessServer trickling(test::EndlessServer::Body::trickle);
    std::optional<UpdateController::Outcome> outcome;
    UpdateController controller(
        QUrl(trickling.url("/feed.xml")), QStringLiteral("1.0.0"),
        [&outcome](const UpdateController::Outcome& shown) { outcome = shown; }, nullptr,
        std::chrono::milliseconds(300));
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 60000)) << "the check never ended";
    EXPECT_EQ(outcome->kind, UpdateController::Outcome::Kind::failed);
    EXPECT_EQ(outcome->error, "The update feed did not arrive in time.");
    ASSERT_TRUE(trickling.waitForEnd());
    EXPECT_TRUE(trickling.closedByClient());
}

} // namespace
} // namespace qf
