/*
 * Builds the status item's menu as a flat list from the playback state, where a std::nullopt entry
 * stands for a separator, and builds the accessible description that adds the current track's
 * title when there is one.
 */
#include "app/shell/StatusMenu.h"

namespace qf {

std::vector<StatusMenu::Entry> StatusMenu::entries(const PlaybackState& state)
{
    std::vector<Entry> entries;
    // With a track loaded, the menu opens with a disabled "title — artist" line and a separator;
    // without one it starts at Play or Pause.
    if (state.current) {
        entries.push_back(
            Item{std::string(state.current->title()) + " — " + std::string(state.current->artist()), std::nullopt});
        entries.push_back(std::nullopt);
    }
    entries.push_back(Item{state.isPlaying() ? "Pause" : "Play", AppCommand::togglePlay});
    entries.push_back(Item{"Next", AppCommand::next});
    entries.push_back(Item{"Previous", AppCommand::previous});
    entries.push_back(std::nullopt);
    entries.push_back(Item{"Mini Player", AppCommand::toggleMiniPlayer});
    entries.push_back(Item{"Show Quillfern", AppCommand::showMain});
    entries.push_back(std::nullopt);
    entries.push_back(Item{"Quit Quillfern", AppCommand::terminate});
    return entries;
}

std::string StatusMenu::accessibilityDescription(const PlaybackState& state)
{
    return state.current ? "Quillfern, " + std::string(state.current->title()) : "Quillfern";
}

} // namespace qf
