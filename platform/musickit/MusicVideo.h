#pragma once

#include "platform/musickit/MusicItemID.h"

#include <QString>

namespace qf {

// A music video; it stands in album and playlist track lists beside songs.
struct MusicVideo {
    MusicItemID id;
    QString title;
    QString artistName;
    bool isLibrary = false;

    bool operator==(const MusicVideo&) const = default;
};

} // namespace qf
