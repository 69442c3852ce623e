#include "app/diagnostics/StatusWatch.h"
#include "app/store/AppStore.h"
#include "app/store/tests/StoreFakes.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

struct WatchRig {
    void report(PlaybackStatus status, const char* id)
    {
        EngineReport report;
        report.status = status;
        report.current = test::song(id);
        rig.store->send(Action::EngineReport{report, rig.store->state().playback.generation});
        ASSERT_EQ(rig.store->state().playback.status, status);
    }

    test::StoreRig rig;
};

TEST(StatusWatch, SeesTheFirstStatusOtherThanTheHeldOneFromItsStartToItsEnd)
{
    WatchRig watch;
    watch.report(PlaybackStatus::playing, "1");
    // A queue played through from one song to the next holds its status, loading the next one on the way.
    const std::shared_ptr<StatusWatch> through = StatusWatch::start(*watch.rig.store, PlaybackStatus::playing);
    watch.report(PlaybackStatus::loading, "2");
    watch.report(PlaybackStatus::playing, "2");
    EXPECT_EQ(through->end(), std::nullopt);

    // A pause halfway is seen, though playing came back before the end; so is a later stop not.
    const std::shared_ptr<StatusWatch> paused = StatusWatch::start(*watch.rig.store, PlaybackStatus::playing);
    watch.report(PlaybackStatus::paused, "2");
    watch.report(PlaybackStatus::playing, "2");
    watch.report(PlaybackStatus::stopped, "2");
    EXPECT_EQ(paused->end(), PlaybackStatus::paused);

    // The status at the start counts; one after the end does not.
    const std::shared_ptr<StatusWatch> stopped = StatusWatch::start(*watch.rig.store, PlaybackStatus::playing);
    EXPECT_EQ(stopped->end(), PlaybackStatus::stopped);
    const std::shared_ptr<StatusWatch> ended = StatusWatch::start(*watch.rig.store, PlaybackStatus::stopped);
    EXPECT_EQ(ended->end(), std::nullopt);
    watch.report(PlaybackStatus::playing, "3");
    EXPECT_EQ(ended->end(), std::nullopt);
}

} // namespace
} // namespace qf
