#pragma once

#include "core/Hashing.h"
#include "core/PlaybackStatus.h"
#include "core/Track.h"

#include <functional>
#include <optional>
#include <vector>

namespace qf {

// What a playback engine says about itself after a command or on its own initiative.
struct EngineReport {
    PlaybackStatus status = PlaybackStatus::stopped;
    std::optional<Track> current;
    double elapsed = 0; // media time of `current` at `date`
    // Present only when the engine chose the queue itself; nothing means it says nothing about the queue.
    std::optional<std::vector<Track>> upNext;
    double date = 0;
    // How long `current` plays here when that differs from its duration (a preview; 0 while that
    // is not known yet); none means its duration.
    std::optional<double> length = std::nullopt;

    bool operator==(const EngineReport&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::EngineReport> {
    std::size_t operator()(const qf::EngineReport& report) const
    {
        using qf::Hashing;
        std::size_t seed = static_cast<std::size_t>(report.status);
        Hashing::combine(seed, Hashing::of(report.current));
        Hashing::combine(seed, Hashing::real(report.elapsed));
        Hashing::combine(seed, Hashing::of(report.upNext));
        Hashing::combine(seed, Hashing::real(report.date));
        Hashing::combine(seed, Hashing::real(report.length.value_or(-1)));
        return seed;
    }
};
