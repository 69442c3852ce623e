/*
 * Tests that PaintedPass::end resolves only after the window has painted a pending update, and
 * that it still resolves when nothing is pending.
 */
#include "app/diagnostics/PaintedPass.h"
#include "app/diagnostics/SelfTest.h"
#include "app/store/RunLoopPass.h"

#include <QCoroTask>
#include <QWidget>

#include <gtest/gtest.h>

namespace qf {
namespace {

class CountingView : public QWidget {
public:
    int paints = 0;
    double paintedAt = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        // Stamped with RunLoopPass::uptime, the clock the test compares end's result against.
        paintedAt = RunLoopPass::uptime();
    }
};

TEST(PaintedPass, EndsOnceTheWindowHasPaintedWhatChanged)
{
    CountingView view;
    view.resize(200, 120);
    view.show();
    // Waits for the first paint after show, so the loop below starts from a window that has
    // already painted.
    ASSERT_TRUE(QCoro::waitFor(SelfTest::waitUntil(60, [&] { return view.paints > 0; })));

    for (int change = 0; change < 5; ++change) {
        const int before = view.paints;
        view.update();
        const double end = QCoro::waitFor(PaintedPass::end());
        EXPECT_GT(view.paints, before) << change;
        // The time is taken after that paint, not before it.
        EXPECT_GE(end, view.paintedAt) << change;
    }
    // Nothing to paint: it still ends.
    QCoro::waitFor(PaintedPass::end());
}

} // namespace
} // namespace qf
