/*
 * Tests BenchMode's two waits against the fake engine. A queue that is already staged is found at
 * once. The audio wait passes over earlier sound and returns only after a freshly started track
 * becomes audible.
 */
#include "app/diagnostics/BenchMode.h"
#include "app/store/RunLoopPass.h"
#include "app/store/tests/StoreFakes.h"

#include <QCoroTask>
#include <QTimer>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(BenchModeWaits, AStagedQueueIsSeenAtTheFirstLook)
{
    test::StoreRig rig;
    rig.store->engine();
    rig.engine->staged.emplace_back(test::song("1"), std::vector<Track>{});
    EXPECT_TRUE(QCoro::waitFor(BenchMode::waitForStage(*rig.store)));
}

TEST(BenchModeWaits, AudioCountsOnlyATrackJustUnderWayWhoseSoundReachedTheOutput)
{
    test::StoreRig rig;
    rig.store->engine();
    // Stopped, then a track heard for 3 s, then a new one loaded at 0, then under way by the
    // engine's word, then heard.
    rig.engine->elapsed = 0.2;
    double heard = 0;
    QTimer::singleShot(60, rig.store.get(), [&] {
        rig.engine->current = test::song("1");
        rig.engine->elapsed = 3;
        rig.engine->audible = true;
    });
    QTimer::singleShot(120, rig.store.get(), [&] {
        rig.engine->elapsed = 0;
        rig.engine->audible = false;
    });
    QTimer::singleShot(180, rig.store.get(), [&] { rig.engine->elapsed = 0.1; });
    QTimer::singleShot(240, rig.store.get(), [&] {
        rig.engine->audible = true;
        heard = RunLoopPass::uptime();
    });
    const std::optional<double> at = QCoro::waitFor(BenchMode::waitForAudio(*rig.store));
    ASSERT_TRUE(at.has_value());
    EXPECT_GT(heard, 0);
    // The wait must not end on the sound at 60 ms, which came from a track 3 s in; its time is at
    // or after the last step.
    EXPECT_GE(*at, heard);
}

} // namespace
} // namespace qf
