/*
 * Tests the playback verdicts, each on a state that should pass and on ones that should fail.
 * plays wants a playing engine on the named song, enginePaused wants the engine paused, and
 * showsPaused wants the app's own playback state paused.
 */
#include "app/diagnostics/PlaybackVerdicts.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// An engine report with the given status and, only when a title is given, a current song whose
// catalog id is that title.
EngineReport report(PlaybackStatus status, std::optional<std::string> title)
{
    EngineReport report;
    report.status = status;
    if (title) {
        report.current = Track(ItemRef::catalog(*title), *title, "Artist", "Album", 180);
    }
    return report;
}

PlaybackState showing(PlaybackStatus status)
{
    PlaybackState playback;
    playback.status = status;
    return playback;
}

TEST(PlaybackVerdicts, EachFailsOnWhatItLooksFor)
{
    struct Case {
        const char* check;
        bool verdict;
        bool expected;
    };
    // Loading and stopped do not count as paused, and a first song still playing fails a check for
    // the second.
    const Case cases[] = {
        {"plays", PlaybackVerdicts::plays(report(PlaybackStatus::playing, "Second"), "Second"), true},
        {"plays: the first song still", PlaybackVerdicts::plays(report(PlaybackStatus::playing, "First"), "Second"),
         false},
        {"plays: nothing", PlaybackVerdicts::plays(report(PlaybackStatus::stopped, std::nullopt), ""), false},
        {"engine paused", PlaybackVerdicts::enginePaused(report(PlaybackStatus::paused, "First")), true},
        {"engine paused: playing", PlaybackVerdicts::enginePaused(report(PlaybackStatus::playing, "First")), false},
        {"engine paused: stopped", PlaybackVerdicts::enginePaused(report(PlaybackStatus::stopped, "First")), false},
        {"shows paused", PlaybackVerdicts::showsPaused(showing(PlaybackStatus::paused)), true},
        {"shows paused: playing", PlaybackVerdicts::showsPaused(showing(PlaybackStatus::playing)), false},
        {"shows paused: loading", PlaybackVerdicts::showsPaused(showing(PlaybackStatus::loading)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.verdict, c.expected) << c.check;
    }
}

} // namespace
} // namespace qf
