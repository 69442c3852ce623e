/*
 * Builds the accessible line from the current track's title and artist, both read as UTF-8, or a
 * fixed text without a track.
 */
#include "app/ui/players/NowPlayingLine.h"

namespace qf {

QString NowPlayingLine::text(const PlaybackState& state)
{
    if (!state.current) {
        return QStringLiteral("Not playing");
    }
    return QStringLiteral("Now playing %1 by %2")
        .arg(QString::fromUtf8(state.current->title()), QString::fromUtf8(state.current->artist()));
}

} // namespace qf
