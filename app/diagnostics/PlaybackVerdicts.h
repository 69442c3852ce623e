#pragma once

#include "core/EngineReport.h"
#include "core/PlaybackState.h"

#include <string>

namespace qf {

// The self-tests' judgements of what plays: the state the views show and the engine's report.
struct PlaybackVerdicts {
    // The engine plays a song of that title.
    static bool plays(const EngineReport& report, const std::string& title);
    static bool enginePaused(const EngineReport& report);
    // The views show neither playing nor loading.
    static bool showsPaused(const PlaybackState& playback);
};

} // namespace qf
