/*
 * Turns each ServiceError reason into the message the user sees. The message is built once, at
 * construction, and becomes what(), while the reason itself is kept for callers that need to tell
 * the cases apart.
 */
#include "app/data/ServiceError.h"

namespace qf {

ServiceError::ServiceError(Reason reason) : std::runtime_error(describe(reason)), reason_(reason) {}

std::string ServiceError::describe(const Reason& reason)
{
    if (const auto* http = std::get_if<Http>(&reason)) {
        return "Apple Music refused the change (HTTP " + std::to_string(http->status) + ").";
    }
    if (std::holds_alternative<NotEditable>(reason)) {
        return "Only your own library playlists can be changed.";
    }
    if (const auto* pending = std::get_if<StillBeingCreated>(&reason)) {
        return "The playlist \"" + pending->playlist + "\" is still being created; try again in a moment.";
    }
    // BadURL is the only alternative not handled above, so it receives this text.
    return "That request could not be built.";
}

} // namespace qf
