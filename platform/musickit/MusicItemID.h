#pragma once

#include <QString>

namespace qf {

// The identifier of a catalog or library item, as the web API writes it. Its form says nothing
// reliable about which of the two it is (library playlists are "p.", library artists "r."): the
// resource's type does.
struct MusicItemID {
    QString rawValue;

    bool operator==(const MusicItemID&) const = default;
};

} // namespace qf
