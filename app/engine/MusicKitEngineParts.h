#pragma once

// What the files of MusicKitEngine share, beside its header: the head of a queue that is resolved
// before playback starts, the references that name what was staged, and a player operation turned
// into one that gives a value, so that it can be awaited within a limit. Not for the engine's callers.
#include "app/engine/MusicKitEngine.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace qf {
namespace musicKitEngineParts {

inline std::vector<ItemRef> refs(const Track& current, const std::vector<Track>& tracks)
{
    std::vector<ItemRef> result{current.ref()};
    for (const Track& track : tracks) {
        result.push_back(track.ref());
    }
    return result;
}

inline std::vector<Track> headOf(const std::vector<Track>& tracks)
{
    const auto count = std::min(MusicKitEngine::headSize, tracks.size());
    return std::vector<Track>(tracks.begin(), tracks.begin() + static_cast<std::ptrdiff_t>(count));
}

inline QCoro::Task<bool> completion(QCoro::Task<> operation)
{
    co_await std::move(operation);
    co_return true;
}

} // namespace musicKitEngineParts
} // namespace qf
