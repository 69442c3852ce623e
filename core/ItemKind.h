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
// From a KeyedValue or a BinaryPlist::Node.
template <class Value> ItemKind decodeItemKind(const Value& value);

} // namespace qf
