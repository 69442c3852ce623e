#pragma once

#include "core/Collection.h"
#include "core/Home.h"

#include <optional>
#include <vector>

namespace qf {

// What a Home load brought. A half whose request failed is absent, so that Home keeps what it
// already showed there instead of going blank (an offline launch keeps the restored Home).
struct HomeUpdate {
    std::optional<std::vector<Collection>> recentlyPlayed;
    std::optional<std::vector<Collection>> recommendations;

    // `current` with each half that loaded in place of its own.
    Home applied(Home current) &&;

    bool operator==(const HomeUpdate&) const = default;
};

} // namespace qf
