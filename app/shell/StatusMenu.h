#pragma once

#include "app/shell/AppCommand.h"
#include "core/PlaybackState.h"

#include <optional>
#include <string>
#include <vector>

namespace qf {

// What the status item shows for a playback state: its menu as data, its symbol and its description.
struct StatusMenu {
    struct Item {
        std::string title;
        // None for the disabled line naming the current track.
        std::optional<AppCommand> command;
        bool operator==(const Item&) const = default;
    };
    // A separator is an entry without an item.
    using Entry = std::optional<Item>;

    static std::vector<Entry> entries(const PlaybackState& state);
    static std::string accessibilityDescription(const PlaybackState& state);
};

} // namespace qf
