#pragma once

#include <QObject>

#include <functional>

namespace qf {

class UiStore;

// Gathers the store's changes into one refresh per event-loop pass: several actions sent in one
// pass cost one top-down refresh of the window that owns this scheduler.
class RefreshScheduler : public QObject {
    Q_OBJECT

public:
    RefreshScheduler(UiStore& store, std::function<void()> refresh, QObject* parent = nullptr);

    // Refreshes at the end of this pass unless a refresh is already on its way.
    void schedule();
    bool isPending() const { return pending_; }

private:
    std::function<void()> refresh_;
    bool pending_ = false;
};

} // namespace qf
