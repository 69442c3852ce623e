/*
 * Applies an action by visiting its variant with one overload set that merges the account, library
 * and playback reducers, all built over the same state.
 */
#include "core/Reducer.h"

#include "core/AccountReducer.h"
#include "core/LibraryReducer.h"
#include "core/PlaybackReducer.h"

#include <string>
#include <variant>

namespace qf {

namespace {

constexpr std::string_view pendingPrefix = "pending:";

struct CaseReducer : AccountReducer, LibraryReducer, PlaybackReducer {
    using AccountReducer::operator();
    using LibraryReducer::operator();
    using PlaybackReducer::operator();
};

} // namespace

std::vector<Effect> Reducer::reduce(AppState& state, Action action, double now, RandomEngine& random)
{
    return std::visit(
        CaseReducer{AccountReducer(state), LibraryReducer(state, now, random), PlaybackReducer(state, now, random)},
        std::move(action.value));
}

ItemRef Reducer::pendingPlaylistRef(std::string_view name)
{
    std::string raw(pendingPrefix);
    raw += name;
    return ItemRef::library(raw);
}

bool Reducer::isPending(const ItemRef& ref)
{
    const LibraryID* id = ref.libraryID();
    // A ref with no library id, or with an id lacking the prefix, is not pending.
    return id && id->raw().starts_with(pendingPrefix);
}

} // namespace qf
