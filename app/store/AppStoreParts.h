#pragma once

// What the files of AppStore share, beside its header: how a failure reads to the user, the songs
// a library load may share, and the setting that names the last account. Not for the store's callers.
#include "app/store/AppStore.h"

#include <exception>
#include <string>

namespace qf::storeParts {

inline constexpr auto lastAccountKey = "lastAccount";

inline std::string describe(const std::exception& error)
{
    return error.what();
}

// The songs of `library`, shared with a library load instead of copied (see KnownSongs).
inline KnownSongs::Songs songsOf(const Shared<Library>& library)
{
    std::shared_ptr<const Library> held = library.shared();
    return {held, &held->songs};
}

} // namespace qf::storeParts
