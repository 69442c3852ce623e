/*
 * Declares the library screen's tabs, a list of all four in declaration order, and their
 * conversions to and from raw texts.
 */
#pragma once

#include "core/RawValue.h"

#include <array>
#include <string_view>

namespace qf {

// The tabs of the library screen.
enum class LibraryTab { songs, albums, artists, playlists };

inline constexpr std::array<LibraryTab, 4> allLibraryTabs = {LibraryTab::songs, LibraryTab::albums, LibraryTab::artists,
                                                             LibraryTab::playlists};

std::string_view rawValue(LibraryTab tab);
template <> std::optional<LibraryTab> fromRawValue<LibraryTab>(std::string_view raw);

} // namespace qf
