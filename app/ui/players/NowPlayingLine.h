#pragma once

#include "core/PlaybackState.h"

#include <QString>

namespace qf {

// How the small players name what plays: "Now playing Title by Artist", or "Not playing".
struct NowPlayingLine {
    static QString text(const PlaybackState& state);
};

} // namespace qf
