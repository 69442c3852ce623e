/*
 * Waits for the current run-loop pass to end, then delivers the posted layout requests and after
 * them the update requests, and reads the uptime only once both are done.
 */
#include "app/diagnostics/PaintedPass.h"

#include "app/store/RunLoopPass.h"

#include <QCoreApplication>
#include <QEvent>

namespace qf {

QCoro::Task<double> PaintedPass::end()
{
    co_await RunLoopPass::end();
    // Layouts are flushed before paints, so the paint draws the settled geometry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    co_return RunLoopPass::uptime();
}

} // namespace qf
