#include "app/engine/EngineRouter.h"
#include "app/engine/tests/EngineFixtures.h"
#include "app/store/tests/StoreFakes.h"
#include "platform/audio/ManualAudioOutput.h"
#include "platform/audio/tests/ToneFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qf {
namespace {

using Tone = testing::ToneFiles::Tone;

// The store over the real engine router, whose local engine plays to an output the test renders:
// what the window and the desktop's controls show of a run of local files is the state and the
// now-playing centre.
class AppStoreLocalRunTest : public ::testing::Test {
protected:
    AppStoreLocalRunTest()
    {
        rig.store->startAfterRestore();
        QObject::connect(rig.store.get(), &AppStore::changed, [this] {
            const PlaybackState& playback = rig.store->state().playback;
            const std::string title = playback.current ? std::string(playback.current->title()) : "";
            if (!title.empty() && (shown.empty() || shown.back().first != title)) {
                std::vector<std::string> upNext;
                for (const QueueEntry& entry : playback.upNext) {
                    upNext.emplace_back(entry.track.title());
                }
                shown.emplace_back(title, std::move(upNext));
            }
        });
    }

    Track local(const std::string& name, double seconds)
    {
        const std::string path = files.make(QString::fromStdString(name + ".wav"), Tone{seconds, 440, 44100, 2, {}});
        return Track(ItemRef::local(Url::fromLocalPath(path)), name, "Tone Artist", "Tones", seconds);
    }

    const PlaybackState& playback() const { return rig.store->state().playback; }

    std::vector<std::string> titlesShown() const
    {
        std::vector<std::string> titles;
        for (const auto& [title, upNext] : shown) {
            titles.push_back(title);
        }
        return titles;
    }

    // Renders the local output with the event loop running between buffers, as the app's does.
    template <typename Done> bool renderUntil(Done done)
    {
        return test::waitUntil([&] {
            output->render(1024);
            return done();
        });
    }

    void renderBuffers(int count)
    {
        for (int i = 0; i < count; ++i) {
            output->render(1024);
            test::spin(1);
        }
    }

    bool settledOn(const std::string& title) const
    {
        return rig.store->lastCompletedGeneration() == playback().generation && playback().current &&
               playback().current->title() == title && playback().status == PlaybackStatus::playing &&
               rig.center.info && rig.center.info->title == QString::fromStdString(title);
    }

    testing::ToneFiles files;
    std::shared_ptr<testing::FakeMusicService> service = std::make_shared<testing::FakeMusicService>();
    testing::ManualPlayer player;
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    VisTap tap;
    test::StoreRig rig{false, [this] {
                           return std::make_unique<EngineRouter>(
                               std::make_shared<MusicKitEngine>(service, player.engineOptions()),
                               std::make_shared<LocalEngine>(output, tap));
                       }};
    // Each track the state made current, with what it showed up next then.
    std::vector<std::pair<std::string, std::vector<std::string>>> shown;
};

// A second into the second file, Previous goes back to the first, and what the engine then tells
// keeps it there.
TEST_F(AppStoreLocalRunTest, PreviousEarlyInALocalFileGoesBackToTheFileBefore)
{
    rig.store->send(Action::Play{{local("A", 3), local("B", 3), local("C", 3)}, 0, std::nullopt});
    ASSERT_TRUE(renderUntil([&] { return settledOn("B"); }));

    rig.now = playback().position.date + 1;
    rig.store->send(Action::Previous{});
    ASSERT_TRUE(renderUntil([&] { return settledOn("A"); }));
    renderBuffers(5); // less than the file's length
    EXPECT_TRUE(settledOn("A"));
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(shown.back().second, (std::vector<std::string>{"B", "C"}));
}

// Under repeat all a run of local files goes round again at its end, and the queue shows what
// follows in the second round as in the first.
TEST_F(AppStoreLocalRunTest, RepeatAllGoesRoundARunOfLocalFiles)
{
    rig.store->send(Action::CycleRepeat{});
    ASSERT_EQ(playback().repeatMode, RepeatMode::all);
    rig.store->send(
        Action::Play{{local("A", 0.2), local("B", 0.2), local("C", 0.2), local("D", 0.2)}, 0, std::nullopt});
    ASSERT_TRUE(renderUntil([&] { return shown.size() >= 6; }));
    EXPECT_EQ(titlesShown(), (std::vector<std::string>{"A", "B", "C", "D", "A", "B"}));
    EXPECT_EQ(shown[4].second, (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(shown[5].second, (std::vector<std::string>{"C", "D"}));
    ASSERT_TRUE(renderUntil([&] { return settledOn(shown.back().first); }));
}

// A file that ran out after a seek stands at its start, and Play plays it from there.
TEST_F(AppStoreLocalRunTest, AFileThatRanOutAfterASeekPlaysAgainFromItsStart)
{
    rig.store->send(Action::Play{{local("A", 3)}, 0, std::nullopt});
    ASSERT_TRUE(renderUntil([&] { return settledOn("A"); }));
    rig.store->send(Action::Seek{2.5});
    ASSERT_TRUE(renderUntil([&] { return playback().status == PlaybackStatus::stopped; }));
    EXPECT_EQ(playback().position.anchor, 0);

    rig.store->send(Action::TogglePlayPause{});
    ASSERT_TRUE(renderUntil([&] { return settledOn("A"); }));
    EXPECT_LT(rig.store->engine().report().elapsed, 0.5);
}

} // namespace
} // namespace qf
