/*
 * Marks the end of a main-loop pass. end() waits for the current thread's event dispatcher to
 * signal that it is about to block, stamps the monotonic uptime, then resumes in a later pass.
 */
#include "app/store/RunLoopPass.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <ctime>

namespace qf {

double RunLoopPass::uptime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // CLOCK_MONOTONIC ignores wall-clock changes; for example, 12 s and 500,000,000 ns give 12.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

QCoro::Task<double> RunLoopPass::end()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    // With no dispatcher on this thread there is no loop to wait for, so the current uptime is
    // returned at once.
    if (dispatcher == nullptr) {
        co_return uptime();
    }
    co_await qCoro(dispatcher, &QAbstractEventDispatcher::aboutToBlock);
    const double at = uptime();
    // Go on in the next pass rather than inside the dispatcher's own notification.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return at;
}

} // namespace qf
