#pragma once

#include "core/EngineCommand.h"
#include "core/EngineReport.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace qf {

// The one interface of every playback engine and of the router above them. Engines live on the
// main thread: perform() is entered and resumes there, and the callback is called there.
class PlaybackEngine {
public:
    using ReportCallback = std::function<void(const EngineReport&)>;

    virtual ~PlaybackEngine() = default;

    // Called for changes that no command caused: a track ended and the next began, the queue ran
    // out, the system player changed. Empty means no one listens.
    ReportCallback onSpontaneousChange;

    // Executes one command and returns the report taken after it; fails with the engine's error.
    virtual QCoro::Task<EngineReport> perform(EngineCommand command) = 0;
    virtual EngineReport report() const = 0;
};

} // namespace qf
