#pragma once

#include <qcoro/qcorotask.h>

namespace qf {

// The end of the current pass of the main event loop: the moment the loop has handled its events
// and timers and is about to wait for more.
struct RunLoopPass {
    // Completes once, when the main event loop is next about to block; yields the monotonic
    // uptime in seconds at that moment. Main thread only.
    static QCoro::Task<double> end();
    static double uptime();
};

} // namespace qf
