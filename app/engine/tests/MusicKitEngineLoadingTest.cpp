#include "app/engine/MusicKitEngine.h"
#include "app/engine/tests/EngineFixtures.h"
#include "app/engine/tests/PreviewServer.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/RenderLoop.h"
#include "platform/audio/tests/ToneFiles.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace qf::testing;
using Command = EngineCommand;
using Tone = testing::ToneFiles::Tone;

// A track whose preview answers late is loading, not playing, for as long as nothing of it has
// reached the output, whether it is loaded, paused on the way or resumed; playing comes with its
// first sound, told at once: the checks after the player's other notifications never run here.
TEST(MusicKitEngineLoadingTest, ATrackIsLoadingUntilItsPreviewIsHeard)
{
    ToneFiles files;
    PreviewServer server(files.make("preview.wav", Tone{2, 440, 44100, 2, {}}));
    server.hold();
    auto output = std::make_shared<ManualAudioOutput>();
    ApplicationMusicPlayer::Options options;
    options.audioOutput = output;
    ManualPlayer player(options);
    ManualSchedule checks;
    MusicKitEngine::Options engineOptions = player.engineOptions();
    engineOptions.schedule = checks.function();
    auto engine = std::make_shared<MusicKitEngine>(std::make_shared<PreviewingService>(server), engineOptions);
    // Each unprompted report, with whether sound had reached the output when it was made.
    std::vector<std::pair<PlaybackStatus, bool>> reports;
    engine->onSpontaneousChange = [&](const EngineReport& report) {
        reports.emplace_back(report.status, engine->isAudible());
    };
    const auto renderSilence = [&] {
        for (int buffer = 0; buffer < 8; ++buffer) {
            output->render(1024);
            QCoreApplication::processEvents();
        }
    };

    EXPECT_EQ(perform(*engine, Command::Load{catalogTrack("1"), {}, true}).status, PlaybackStatus::loading);
    renderSilence();
    EXPECT_EQ(engine->report().status, PlaybackStatus::loading);
    EXPECT_EQ(perform(*engine, Command::Pause{}).status, PlaybackStatus::paused);
    EXPECT_EQ(perform(*engine, Command::Resume{}).status, PlaybackStatus::loading);

    server.release();
    const auto heardAndPlaying = [&] { return !reports.empty() && reports.back().first == PlaybackStatus::playing; };
    ASSERT_TRUE(renderUntil(*output, heardAndPlaying, std::chrono::seconds(60)));
    for (const auto& [status, audible] : reports) {
        EXPECT_TRUE(status != PlaybackStatus::playing || audible) << "playing reported before any sound";
    }
    EXPECT_EQ(engine->report().status, PlaybackStatus::playing);
    // Heard once, a pause and a resume play on at once.
    perform(*engine, Command::Pause{});
    EXPECT_EQ(perform(*engine, Command::Resume{}).status, PlaybackStatus::playing);
}

} // namespace
} // namespace qf
