/*
 * Drives the real EngineRouter with a catalog engine fed by a local preview server and a
 * local-file engine, switching between them so that both must take the one dummy SDL device in
 * turn. Each switch is checked by loading a track and waiting for its reported elapsed time to
 * move on. Any failure the router reports fails the test.
 */
#include "app/engine/EngineRouter.h"
#include "app/engine/tests/EngineFixtures.h"
#include "app/engine/tests/PreviewServer.h"
#include "core/Url.h"
#include "platform/audio/tests/ToneFiles.h"
#include "platform/musickit/ManualPlayerClock.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace qf::testing;
using Command = EngineCommand;
using Tone = testing::ToneFiles::Tone;

// Both engines on the sound device, as in the application, under SDL's dummy driver, which opens
// one device at a time.
TEST(SharedOutputTest, CatalogPauseLocalCatalogLocalEachReachTheOutput)
{
    // Set before either engine exists, so that SDL picks the dummy driver when an output first
    // opens.
    qputenv("SDL_AUDIODRIVER", "dummy");
    ToneFiles files;
    const std::string previewFile = files.make("preview.wav", Tone{30, 440, 44100, 2, {}});
    const std::string localFile = files.make("local.wav", Tone{30, 660, 22050, 1, {}});
    PreviewServer server(previewFile);
    auto service = std::make_shared<PreviewingService>(server);
    ManualPlayer player;
    EngineRouter router(std::make_shared<MusicKitEngine>(service, player.engineOptions()),
                        std::make_shared<LocalEngine>());
    std::vector<std::string> failures;
    router.onFailure = [&failures](const PlaybackEngine::Failure& failure) { failures.push_back(failure.message); };

    const Track local(ItemRef::local(Url::fromLocalPath(localFile)), "Local tone", "Tones", "Tones", 30);
    // Playing means the engine's position, which counts frames the output took, moves on.
    const auto reachesTheOutput = [&](const Track& track) {
        const EngineReport loaded = perform(router, Command::Load{track, {}, true});
        const double from = loaded.elapsed;
        // The track must still be current and its elapsed time more than 0.1 past the value at
        // load; if spinUntil returns false, the step fails.
        return loaded.current == track && spinUntil([&] {
                   const EngineReport now = router.report();
                   return now.current == track && now.elapsed > from + 0.1;
               });
    };

    EXPECT_TRUE(reachesTheOutput(catalogTrack("1")));
    // A paused catalog track must still give the device up to the local engine.
    perform(router, Command::Pause{});
    EXPECT_TRUE(reachesTheOutput(local));
    EXPECT_TRUE(reachesTheOutput(catalogTrack("2")));
    EXPECT_TRUE(reachesTheOutput(local));
    // Compared against an empty list, so any messages are printed when it fails.
    EXPECT_EQ(failures, std::vector<std::string>{});
}

} // namespace
} // namespace qf
