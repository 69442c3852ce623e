/*
 * Holds one album's identity, display text, optional artwork and track count, and whether it comes
 * from the library; compares member by member.
 */
#pragma once

#include "platform/musickit/Artwork.h"
#include "platform/musickit/MusicItemID.h"

#include <QString>

#include <optional>

namespace qf {

// A catalog or library album.
struct Album {
    MusicItemID id;
    QString title;
    QString artistName;
    std::optional<Artwork> artwork;
    std::optional<int> trackCount;
    bool isLibrary = false;

    bool operator==(const Album&) const = default;
};

} // namespace qf
