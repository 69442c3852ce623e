#include "platform/process/InteractiveThread.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace qf {
namespace {

// Each check runs on a thread of its own, so the test process keeps its usual scheduling.
TEST(InteractiveThread, ShortensOnlyTheCallingThreadsSliceAndKeepsItsNiceValue)
{
    std::optional<InteractiveThread::Scheduling> marked;
    std::optional<InteractiveThread::Scheduling> started;
    bool accepted = false;
    std::thread([&] {
        // A user's nicer interface stays as nice as they made it.
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5), 0);
        accepted = InteractiveThread::markCurrent();
        marked = InteractiveThread::current();
        std::thread([&] { started = InteractiveThread::current(); }).join();
    }).join();

    ASSERT_TRUE(accepted);
    ASSERT_TRUE(marked && started);
    EXPECT_EQ(marked->policy, SCHED_OTHER);
    EXPECT_EQ(marked->nice, 5);
    EXPECT_EQ(started->nice, 5);
    if (marked->sliceNanoseconds == 0) {
        GTEST_SKIP() << "this kernel does not report time slices (before Linux 6.12)";
    }
    EXPECT_EQ(marked->sliceNanoseconds, InteractiveThread::sliceNanoseconds);
    // A thread it starts is ordinary work again.
    EXPECT_NE(started->sliceNanoseconds, InteractiveThread::sliceNanoseconds);
}

TEST(InteractiveThread, LeavesAThreadUnderAnotherPolicyAlone)
{
    std::optional<InteractiveThread::Scheduling> after;
    bool accepted = true;
    std::thread([&] {
        const sched_param none{};
        ASSERT_EQ(sched_setscheduler(0, SCHED_BATCH, &none), 0);
        accepted = InteractiveThread::markCurrent();
        after = InteractiveThread::current();
    }).join();

    EXPECT_FALSE(accepted);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->policy, SCHED_BATCH);
}

} // namespace
} // namespace qf
