/*
 * Turns store change signals into at most one queued refresh call at a time.
 */
#include "app/ui/frame/RefreshScheduler.h"

#include "app/ui/frame/UiStore.h"

namespace qf {

RefreshScheduler::RefreshScheduler(UiStore& store, std::function<void()> refresh, QObject* parent)
    : QObject(parent), refresh_(std::move(refresh))
{
    connect(&store, &UiStore::changed, this, &RefreshScheduler::schedule);
}

void RefreshScheduler::schedule()
{
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before calling refresh_, so a change raised during the refresh queues
            // another one.
            pending_ = false;
            refresh_();
        },
        Qt::QueuedConnection);
}

} // namespace qf
