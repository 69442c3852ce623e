#pragma once

#include "platform/musickit/Artwork.h"
#include "platform/musickit/MusicItemID.h"

#include <QString>

#include <optional>

namespace qf {

// A catalog or library playlist.
struct Playlist {
    enum class Kind { editorial, external, personalMix, replay, userShared };

    MusicItemID id;
    QString name;
    std::optional<QString> curatorName;
    // None for library playlists, which the web API gives no type.
    std::optional<Kind> kind;
    std::optional<Artwork> artwork;
    // Whether tracks may be added; only library playlists say, so none for catalog ones.
    std::optional<bool> canEdit;
    bool isLibrary = false;

    bool operator==(const Playlist&) const = default;
};

} // namespace qf
