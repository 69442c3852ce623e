#include "app/diagnostics/SelfTest.h"
#include "app/store/tests/StoreFakes.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The first song is heard only past its first half second, as when a busy main thread missed its
// start, and 300 ms later the second one starts: the context plays from the moment the first song
// is heard, not from the second one's start, whose queue no longer follows the first.
TEST(SelfTestQueue, TheContextPlaysOnceItsFirstSongIsHeardWhereverItIs)
{
    test::StoreRig rig;
    rig.store->engine();
    const std::vector<Track> context{test::song("1"), test::song("2"), test::song("3")};
    QElapsedTimer sinceHeard;
    QTimer engineMoves;
    QObject::connect(&engineMoves, &QTimer::timeout, [&] {
        if (!sinceHeard.isValid() && rig.engine->current == context[0]) {
            rig.engine->elapsed = 0.7;
            rig.engine->audible = true;
            sinceHeard.start();
        } else if (sinceHeard.isValid() && sinceHeard.elapsed() > 300 && rig.engine->current == context[0]) {
            rig.engine->current = context[1];
            rig.engine->elapsed = 0.1;
        }
    });
    engineMoves.start(5);
    EXPECT_TRUE(QCoro::waitFor(SelfTest::playContext(*rig.store, context)));
    EXPECT_EQ(rig.engine->current, context[0]) << "it took the second song's start for the context's";
}

} // namespace
} // namespace qf
