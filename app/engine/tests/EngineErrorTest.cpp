/*
 * Checks that the unavailable error puts the item's name into its message, through both what() and
 * description(), and holds the name in an Unavailable value.
 */
#include "app/engine/MusicKitEngine.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(EngineError, UnavailableNamesTheItemThatCannotPlay)
{
    EXPECT_STREQ(MusicKitEngine::EngineError::unavailable("Moonlight").what(), "Moonlight is not available to play.");
    EXPECT_EQ(MusicKitEngine::EngineError::unavailable("That collection").description(),
              "That collection is not available to play.");
    EXPECT_EQ(MusicKitEngine::EngineError::unavailable("A").value(),
              MusicKitEngine::EngineError::Value(MusicKitEngine::EngineError::Unavailable{"A"}));
}

} // namespace
} // namespace qf
