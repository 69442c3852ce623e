/*
 * Models a screen as one of five cases in a variant. Defaulted equality compares the case and its
 * fields, and the std::hash specialisation lets routes key unordered containers.
 */
#pragma once

#include "core/Collection.h"
#include "core/LibraryTab.h"

#include <functional>
#include <type_traits>
#include <variant>

namespace qf {

// Where the main window is. A collection route compares the whole collection record.
struct Route {
    struct Home {
        bool operator==(const Home&) const = default;
    };
    struct Library {
        LibraryTab tab;
        bool operator==(const Library&) const = default;
    };
    struct Search {
        bool operator==(const Search&) const = default;
    };
    struct Collection {
        qf::Collection collection;
        bool operator==(const Collection&) const = default;
    };
    struct NowPlaying {
        bool operator==(const NowPlaying&) const = default;
    };

    using Value = std::variant<Home, Library, Search, Collection, NowPlaying>;

    Value value;

    // Not explicit, so any case converts wherever a Route is expected, as in Route r =
    // Route::Home{}.
    template <class Case>
    requires std::is_constructible_v<Value, Case> Route(Case routeCase) : value(std::move(routeCase)) {}

    bool operator==(const Route&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::Route> {
    std::size_t operator()(const qf::Route& route) const;
};
