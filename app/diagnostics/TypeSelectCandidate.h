#pragma once

#include "core/Collection.h"
#include "core/Route.h"

#include <QString>

#include <optional>
#include <vector>

namespace qf {

// The album the type-select self-test types: from the second half of the library's albums, the
// first whose four-character prefix, typed into the grid, lands on that album and on no earlier one.
struct TypeSelectCandidate {
    Collection album;
    // The first four characters of its title, as the title has them.
    QString prefix;

    static std::optional<TypeSelectCandidate> pick(const std::vector<Collection>& albums);
    // The route shows this album: another one of the same title does not count.
    bool isOpenIn(const Route& route) const;
};

} // namespace qf
