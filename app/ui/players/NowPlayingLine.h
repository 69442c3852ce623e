#pragma once

#include "core/PlaybackState.h"

#include <QString>

namespace qf {

// The one-line summary of playback the small players show: "Title — Artist", or "Not Playing".
struct NowPlayingLine {
    static QString text(const PlaybackState& state);
};

} // namespace qf
