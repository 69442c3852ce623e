#pragma once

#include "core/Collection.h"
#include "core/EngineCommand.h"
#include "core/Track.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace qf {

// A side effect the reducer asks the store to carry out; results come back as actions.
struct Effect {
    struct RequestAuthorization {
        bool operator==(const RequestAuthorization&) const = default;
    };
    struct LoadLibrary {
        bool operator==(const LoadLibrary&) const = default;
    };
    struct LoadHome {
        bool operator==(const LoadHome&) const = default;
    };
    struct LoadCollection {
        Collection collection;
        bool operator==(const LoadCollection&) const = default;
    };
    struct SearchCatalog {
        std::string query; // trimmed
        bool operator==(const SearchCatalog&) const = default;
    };
    // Runs strictly after the previous engine command; answered with the same generation.
    struct Engine {
        EngineCommand command;
        std::int64_t generation = 0;
        bool operator==(const Engine&) const = default;
    };
    struct CreatePlaylist {
        std::string name;
        std::vector<Track> tracks;
        bool operator==(const CreatePlaylist&) const = default;
    };
    struct AddToPlaylist {
        Collection playlist;
        std::vector<Track> tracks;
        bool operator==(const AddToPlaylist&) const = default;
    };
    struct Rate {
        Track track;
        bool loved = false;
        bool operator==(const Rate&) const = default;
    };
    struct SaveSnapshot {
        bool operator==(const SaveSnapshot&) const = default;
    };
    // Ends the browser sign-in that runs, at once.
    struct CancelSignIn {
        bool operator==(const CancelSignIn&) const = default;
    };
    // Forgets the stored music-user token; the developer token stays.
    struct Disconnect {
        bool operator==(const Disconnect&) const = default;
    };

    using Value = std::variant<RequestAuthorization, LoadLibrary, LoadHome, LoadCollection, SearchCatalog, Engine,
                               CreatePlaylist, AddToPlaylist, Rate, SaveSnapshot, CancelSignIn, Disconnect>;

    Value value;

    template <class Case>
    requires std::is_constructible_v<Value, Case> Effect(Case effectCase) : value(std::move(effectCase)) {}

    bool operator==(const Effect&) const = default;
};

} // namespace qf

template <> struct std::hash<qf::Effect> {
    std::size_t operator()(const qf::Effect& value) const;
};
