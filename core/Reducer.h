#pragma once

#include "core/Action.h"
#include "core/AppState.h"
#include "core/Effect.h"
#include "core/ItemRef.h"
#include "core/RandomEngine.h"

#include <string_view>
#include <vector>

namespace qf {

// The only writer of AppState: applies one action and returns the effects to start, in order.
// It reads nothing but its arguments; fresh queue-entry ids, shuffles and random start indexes
// come from the given generator.
struct Reducer {
    // Takes the action by value so that large payloads (a played list, a loaded library) move
    // into the state instead of being copied.
    static std::vector<Effect> reduce(AppState& state, Action action, double now, RandomEngine& random);

    // The library ref of a playlist created but not yet confirmed: "pending:" + name.
    static ItemRef pendingPlaylistRef(std::string_view name);
    static bool isPending(const ItemRef& ref);
};

} // namespace qf
