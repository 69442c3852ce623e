#include "app/ui/players/NowPlayingLine.h"

namespace qf {

QString NowPlayingLine::text(const PlaybackState& state)
{
    if (!state.current) {
        return QStringLiteral("Not Playing");
    }
    return QString::fromStdString(state.current->title()) + QStringLiteral(" — ") +
           QString::fromStdString(state.current->artist());
}

} // namespace qf
