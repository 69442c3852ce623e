#pragma once

#include "platform/musickit/Artwork.h"
#include "platform/musickit/MusicItemID.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace qf {

// A catalog or library song.
struct Song {
    MusicItemID id;
    QString title;
    QString artistName;
    std::optional<QString> albumTitle;
    // Seconds.
    std::optional<double> duration;
    std::optional<Artwork> artwork;
    std::optional<int> trackNumber;
    // Seconds since 2001-01-01 UTC; library songs only.
    std::optional<double> libraryAddedDate;
    // A short preview clip, the only audio of a catalog song that plays here.
    std::optional<QUrl> previewURL;
    // The catalog id of a library song, when the library knows it.
    std::optional<MusicItemID> catalogID;
    bool isLibrary = false;

    bool operator==(const Song&) const = default;
};

} // namespace qf
