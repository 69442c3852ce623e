#pragma once

#include "core/KeyedValue.h"
#include "core/RawValue.h"

#include <string_view>

namespace qf {

// The kind of a media item.
enum class ItemKind { song, album, artist, playlist, station };

std::string_view rawValue(ItemKind kind);
template <> std::optional<ItemKind> fromRawValue<ItemKind>(std::string_view raw);

KeyedValue encode(ItemKind kind);
ItemKind decodeItemKind(const KeyedValue& value);

} // namespace qf
