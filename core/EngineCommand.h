#pragma once

#include "core/Collection.h"
#include "core/RepeatMode.h"
#include "core/Track.h"

#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

namespace qf {

// What a playback engine is told to do.
struct EngineCommand {
    // Replace what the engine holds by current followed by upNext, from the start of current.
    struct Load {
        Track current;
        std::vector<Track> upNext;
        bool play = true;
        bool operator==(const Load&) const = default;
    };
    // Let the engine queue the whole collection itself; its report names what it chose.
    struct LoadCollection {
        Collection collection;
        bool shuffled = false;
        bool operator==(const LoadCollection&) const = default;
    };
    struct Resume {
        bool operator==(const Resume&) const = default;
    };
    struct Pause {
        bool operator==(const Pause&) const = default;
    };
    struct Next {
        bool operator==(const Next&) const = default;
    };
    // Restart the current track (true) or go to the one before it (false).
    struct Previous {
        bool restart = false;
        bool operator==(const Previous&) const = default;
    };
    struct Seek {
        double seconds = 0;
        bool operator==(const Seek&) const = default;
    };
    struct SetRepeat {
        RepeatMode mode;
        bool operator==(const SetRepeat&) const = default;
    };
    // Replace everything after the current track by these tracks, in order.
    struct SyncUpNext {
        std::vector<Track> tracks;
        bool operator==(const SyncUpNext&) const = default;
    };

    using Value = std::variant<Load, LoadCollection, Resume, Pause, Next, Previous, Seek, SetRepeat, SyncUpNext>;

    Value value;

    template <class Case>
    requires std::is_constructible_v<Value, Case> EngineCommand(Case commandCase) : value(std::move(commandCase)) {}

    bool operator==(const EngineCommand&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::EngineCommand> {
    std::size_t operator()(const qf::EngineCommand& value) const;
};
