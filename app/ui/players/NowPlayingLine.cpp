#include "app/ui/players/NowPlayingLine.h"

namespace qf {

QString NowPlayingLine::text(const PlaybackState& state)
{
    if (!state.current) {
        return QStringLiteral("Not playing");
    }
    return QStringLiteral("Now playing %1 by %2")
        .arg(QString::fromStdString(state.current->title()), QString::fromStdString(state.current->artist()));
}

} // namespace qf
