#pragma once

#include "platform/musickit/Artwork.h"
#include "platform/musickit/MusicItemID.h"

#include <QString>

#include <optional>

namespace qf {

// A catalog or library artist.
struct Artist {
    MusicItemID id;
    QString name;
    // The web API's "artwork" attribute, which not every artist has.
    std::optional<Artwork> artwork;
    bool isLibrary = false;

    bool operator==(const Artist&) const = default;
};

} // namespace qf
