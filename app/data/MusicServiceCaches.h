/*
 * Holds the items already fetched, one map per kind keyed by ItemRef, behind a single mutex. store
 * replaces any earlier entry for the same ref, and find returns a copy, so nothing handed out
 * refers into a map after the lock is released.
 */
#pragma once

#include "app/data/MusicService.h"

#include <mutex>
#include <optional>
#include <unordered_map>

namespace qf {

// Touched only in short sections on the worker; no lock is held across a request.
struct MusicService::Caches {
    std::mutex mutex;
    std::unordered_map<ItemRef, Song> songs;
    std::unordered_map<ItemRef, Album> albums;
    std::unordered_map<ItemRef, Playlist> playlists;
    std::unordered_map<ItemRef, Artist> artists;
    std::unordered_map<ItemRef, Station> stations;

    template <typename Item> void store(std::unordered_map<ItemRef, Item> Caches::*map, const ItemRef& ref, Item item)
    {
        std::lock_guard lock(mutex);
        (this->*map).insert_or_assign(ref, std::move(item));
    }

    template <typename Item>
    std::optional<Item> find(std::unordered_map<ItemRef, Item> Caches::*map, const ItemRef& ref)
    {
        std::lock_guard lock(mutex);
        const auto found = (this->*map).find(ref);
        // An absent ref gives nullopt; unlike operator[], the lookup never inserts an empty entry.
        return found == (this->*map).end() ? std::nullopt : std::optional<Item>(found->second);
    }
};

} // namespace qf
