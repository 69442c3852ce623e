/*
 * Builds deterministic sample data for snapshot tests. Tracks and collections vary their ref kind,
 * optional fields and text with the index, and sampleSnapshot fills every section of a Snapshot
 * from them. The values depend only on the arguments, so repeated calls build the same data.
 */
#pragma once

#include "core/Snapshot.h"
#include "core/Url.h"

#include <string>

namespace qf::test {

// Tracks of every ref kind, with and without the optional fields, some with texts beyond ASCII.
inline Track sampleTrack(int i)
{
    const std::string n = std::to_string(i);
    // The index modulo 3 picks a catalog, library or local ref, so any three consecutive indexes
    // cover all three kinds.
    ItemRef ref = i % 3 == 0   ? ItemRef::catalog("15" + n)
                  : i % 3 == 1 ? ItemRef::library("i.Lib" + n)
                               : ItemRef::local(Url::fromLocalPath("/home/me/Music/Ünïcode " + n + ".m4a"));
    // Every fifth title holds a non-ASCII letter. Artist and album names repeat every 97 and 401
    // indexes, and durations cycle from 120.5 to 419.5.
    Track track(std::move(ref), i % 5 == 0 ? "Café Noir " + n : "Song " + n, "Artist " + std::to_string(i % 97),
                "Album " + std::to_string(i % 401), 120.5 + i % 300);
    // Even indexes get artwork and a track number from 1 to 12.
    if (i % 2 == 0) {
        track.setArtwork(ArtworkRef("https://is1.example/" + n + "/{w}x{h}bb.jpg", 0x1a2b3c, std::nullopt));
        track.setTrackNumber(i % 12 + 1);
    }
    // Tracks with i % 4 == 3 have no date added.
    if (i % 4 != 3) {
        track.setDateAdded(500000000.0 + i * 3600.25);
    }
    return track;
}

inline Collection sampleCollection(int i, ItemKind kind)
{
    const std::string n = std::to_string(i);
    // Even indexes get library refs and odd indexes get catalog refs.
    Collection collection(i % 2 == 0 ? ItemRef::library("l." + n) : ItemRef::catalog("pl." + n), kind,
                          "Collection " + n, "Subtitle " + n);
    // Every third collection has artwork, with the first optional value empty and the second set.
    if (i % 3 == 0) {
        collection.setArtwork(ArtworkRef("https://is2.example/" + n + "/{w}x{h}.jpg", std::nullopt, 0xffffff));
    }
    // Only even-indexed playlists are editable.
    collection.setEditable(kind == ItemKind::playlist && i % 2 == 0);
    return collection;
}

inline std::vector<Collection> sampleCollections(int count, ItemKind kind)
{
    std::vector<Collection> collections;
    for (int i = 0; i < count; ++i) {
        collections.push_back(sampleCollection(i, kind));
    }
    return collections;
}

inline Snapshot sampleSnapshot(int songs = 12)
{
    Snapshot snapshot;
    snapshot.account = "am-us-0123456789ab";
    snapshot.savedAt = 790000000.5;
    for (int i = 0; i < songs; ++i) {
        snapshot.library.songs.push_back(sampleTrack(i));
    }
    // Album and artist counts grow with the song count: 12 songs give 12 / 10 + 1 = 2 albums and
    // 12 / 20 + 1 = 1 artist.
    snapshot.library.albums = sampleCollections(songs / 10 + 1, ItemKind::album);
    snapshot.library.artists = sampleCollections(songs / 20 + 1, ItemKind::artist);
    snapshot.library.playlists = sampleCollections(5, ItemKind::playlist);
    snapshot.home.recentlyPlayed = sampleCollections(8, ItemKind::album);
    snapshot.home.recommendations = sampleCollections(3, ItemKind::station);
    snapshot.nowPlaying = sampleTrack(2);
    snapshot.context = sampleCollection(4, ItemKind::playlist);
    for (int i = 0; i < 5; ++i) {
        // Up-next tracks use indexes 100 to 104, apart from the library songs at the default
        // count.
        snapshot.upNext.push_back(sampleTrack(100 + i));
    }
    snapshot.elapsed = 42.5;
    snapshot.shuffle = true;
    snapshot.repeatMode = RepeatMode::all;
    snapshot.createdPlaylists = std::vector<Collection>{sampleCollection(6, ItemKind::playlist)};
    return snapshot;
}

} // namespace qf::test
