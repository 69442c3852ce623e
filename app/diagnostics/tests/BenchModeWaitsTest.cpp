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

TEST(BenchModeWaits, AudioCountsOnlyATrackJustUnderWay)
{
    test::StoreRig rig;
    rig.store->engine();
    // Stopped, then a track that has played for 3 s, then a new one loaded at 0, then under way.
    rig.engine->elapsed = 0.2;
    double underWay = 0;
    QTimer::singleShot(60, rig.store.get(), [&] {
        rig.engine->current = test::song("1");
        rig.engine->elapsed = 3;
    });
    QTimer::singleShot(120, rig.store.get(), [&] { rig.engine->elapsed = 0; });
    QTimer::singleShot(180, rig.store.get(), [&] {
        rig.engine->elapsed = 0.1;
        underWay = RunLoopPass::uptime();
    });
    const std::optional<double> at = QCoro::waitFor(BenchMode::waitForAudio(*rig.store));
    ASSERT_TRUE(at.has_value());
    EXPECT_GT(underWay, 0);
    EXPECT_GE(*at, underWay);
}

} // namespace
} // namespace qf
