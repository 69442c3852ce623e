/*
 * A plain value type for a radio station, compared field by field.
 */
#pragma once

#include "platform/musickit/Artwork.h"
#include "platform/musickit/MusicItemID.h"

#include <QString>

#include <optional>

namespace qf {

// A catalog radio station.
struct Station {
    MusicItemID id;
    QString name;
    std::optional<Artwork> artwork;
    bool isLive = false;

    bool operator==(const Station&) const = default;
};

} // namespace qf
