/*
 * Maps each ItemKind to its raw text and back, and encodes and decodes it, all through one
 * EnumRawValues table named "ItemKind".
 */
#include "core/ItemKind.h"

#include "core/BinaryPlist.h"
#include "core/EnumRawValues.h"

namespace qf {

namespace {

// One raw text per enumerator, listed in the same order as the enum declares them.
constexpr EnumRawValues<ItemKind, 5> raws{"ItemKind", {"song", "album", "artist", "playlist", "station"}};

} // namespace

std::string_view rawValue(ItemKind kind)
{
    return raws.raw(kind);
}

template <> std::optional<ItemKind> fromRawValue<ItemKind>(std::string_view raw)
{
    return raws.parse(raw);
}

KeyedValue encode(ItemKind kind)
{
    return raws.encode(kind);
}

template <class Value> ItemKind decodeItemKind(const Value& value)
{
    return raws.decode(value);
}

template ItemKind decodeItemKind(const KeyedValue&);
template ItemKind decodeItemKind(const BinaryPlist::Node&);

} // namespace qf
