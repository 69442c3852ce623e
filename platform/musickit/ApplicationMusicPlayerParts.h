#pragma once

// What the files of ApplicationMusicPlayer share, beside its header. Not for the player's callers.
#include "platform/musickit/ApplicationMusicPlayer.h"

namespace qf {
namespace playerParts {

// The catalog song a library song without a preview of its own can borrow one from.
inline const MusicItemID* catalogSongWanted(const ApplicationMusicPlayer::Entry& entry)
{
    const auto* song = std::get_if<Song>(&entry.item);
    return song != nullptr && song->isLibrary && !song->previewURL && song->catalogID ? &*song->catalogID : nullptr;
}

} // namespace playerParts
} // namespace qf
