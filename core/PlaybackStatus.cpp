/*
 * Keeps one table of raw texts for the four playback statuses and routes text lookup, parsing,
 * encoding and decoding through it.
 */
#include "core/PlaybackStatus.h"

#include "core/EnumRawValues.h"

namespace qf {

namespace {

constexpr EnumRawValues<PlaybackStatus, 4> raws{"PlaybackStatus", {"stopped", "loading", "playing", "paused"}};

} // namespace

std::string_view rawValue(PlaybackStatus status)
{
    return raws.raw(status);
}

template <> std::optional<PlaybackStatus> fromRawValue<PlaybackStatus>(std::string_view raw)
{
    return raws.parse(raw);
}

KeyedValue encode(PlaybackStatus status)
{
    return raws.encode(status);
}

PlaybackStatus decodePlaybackStatus(const KeyedValue& value)
{
    return raws.decode(value);
}

} // namespace qf
