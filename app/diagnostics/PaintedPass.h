#pragma once

#include <qcoro/qcorotask.h>

namespace qf {

// The end of the current main event-loop pass, read once the windows have painted what the pass
// changed. Widgets paint in posted update requests that the pass may leave to the next one, so
// the pending layouts and paints are done before the time is taken.
struct PaintedPass {
    // The monotonic uptime in seconds after that paint. Main thread only.
    static QCoro::Task<double> end();
};

} // namespace qf
