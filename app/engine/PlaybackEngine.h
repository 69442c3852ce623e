#pragma once

#include "core/EngineCommand.h"
#include "core/EngineReport.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace qf {

// The one interface of every playback engine and of the router above them. Engines live on the
// main thread: perform() is entered and resumes there, and the callback is called there.
class PlaybackEngine {
public:
    using ReportCallback = std::function<void(const EngineReport&)>;

    // A track the engine could not make heard while playing, met without a command.
    struct Failure {
        // Names the track and says why, for the user.
        std::string message;
        // Playback stopped on the track; otherwise the engine moved on to the next one.
        bool stopped = false;
    };
    using FailureCallback = std::function<void(const Failure&)>;

    virtual ~PlaybackEngine() = default;

    // Called for changes that no command caused: a track ended and the next began, the queue ran
    // out, the system player changed. Empty means no one listens.
    ReportCallback onSpontaneousChange;
    // Called when the current track turned out to have no audio; the engine's report of where it
    // went follows through onSpontaneousChange. Empty means no one listens.
    FailureCallback onFailure;

    // Executes one command and returns the report taken after it; fails with the engine's error.
    virtual QCoro::Task<EngineReport> perform(EngineCommand command) = 0;
    virtual EngineReport report() const = 0;
    // True once audio of the current track, from where it last started or moved to, has reached
    // the output: what a listener would hear, not what the engine means to play.
    virtual bool isAudible() const = 0;
};

} // namespace qf
