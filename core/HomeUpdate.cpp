/*
 * Merges a Home load into the shown Home, replacing only the halves that arrived.
 */
#include "core/HomeUpdate.h"

#include <utility>

namespace qf {

Home HomeUpdate::applied(Home current) &&
{
    if (recentlyPlayed) {
        current.recentlyPlayed = std::move(*recentlyPlayed);
    }
    if (recommendations) {
        current.recommendations = std::move(*recommendations);
    }
    return current;
}

} // namespace qf
