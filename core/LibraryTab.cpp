/*
 * Converts library tabs to and from their raw texts through one shared table of four names, so
 * both directions use the same spellings.
 */
#include "core/LibraryTab.h"

#include "core/EnumRawValues.h"

namespace qf {

namespace {

constexpr EnumRawValues<LibraryTab, 4> raws{"LibraryTab", {"songs", "albums", "artists", "playlists"}};

} // namespace

std::string_view rawValue(LibraryTab tab)
{
    return raws.raw(tab);
}

template <> std::optional<LibraryTab> fromRawValue<LibraryTab>(std::string_view raw)
{
    return raws.parse(raw);
}

} // namespace qf
