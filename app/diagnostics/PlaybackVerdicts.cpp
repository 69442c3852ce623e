/*
 * Reads playback verdicts from the engine's report or from the playback state the views show.
 */
#include "app/diagnostics/PlaybackVerdicts.h"

namespace qf {

bool PlaybackVerdicts::plays(const EngineReport& report, const std::string& title)
{
    // A report with no current track never counts as playing any title.
    return report.current && report.current->title() == title;
}

bool PlaybackVerdicts::enginePaused(const EngineReport& report)
{
    return report.status == PlaybackStatus::paused;
}

bool PlaybackVerdicts::showsPaused(const PlaybackState& playback)
{
    // True whenever the shown state is not playing.
    return !playback.isPlaying();
}

} // namespace qf
