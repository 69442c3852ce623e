/*
 * Declares the four playback statuses and their conversions to raw text and KeyedValue, all served
 * by one table.
 */
#pragma once

#include "core/KeyedValue.h"
#include "core/RawValue.h"

#include <string_view>

namespace qf {

enum class PlaybackStatus { stopped, loading, playing, paused };

std::string_view rawValue(PlaybackStatus status);
template <> std::optional<PlaybackStatus> fromRawValue<PlaybackStatus>(std::string_view raw);

KeyedValue encode(PlaybackStatus status);
PlaybackStatus decodePlaybackStatus(const KeyedValue& value);

} // namespace qf
