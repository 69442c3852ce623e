/*
 * Checks two things about RunLoopPass::end(): it resumes only after a zero-delay timer queued
 * before it has run, and it returns a time no earlier than uptime() read beforehand.
 */
#include "app/store/RunLoopPass.h"

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(RunLoopPassTest, EndsAfterThePendingEventsOfThePass)
{
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    const double before = RunLoopPass::uptime();
    const double at = QCoro::waitFor(RunLoopPass::end());
    EXPECT_TRUE(timerRan);
    EXPECT_GE(at, before);
}

} // namespace
} // namespace qf
