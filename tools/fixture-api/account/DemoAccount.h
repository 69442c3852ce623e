#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qf::fixture {

// The demo Apple Music account: a catalog, the user's library drawn from it, Home and loves,
// generated from a seed. Dates are Unix seconds. Items refer to each other by index.
struct DemoAccount {
    static constexpr std::size_t maxLibrarySongs = 200000;

    struct Artist {
        std::string id;
        std::string name;
        std::string genre;
        std::vector<std::uint32_t> albums;
        std::optional<std::uint32_t> libraryArtist;
        bool operator==(const Artist&) const = default;
    };
    struct Album {
        std::string id;
        std::string name;
        std::uint32_t artist = 0;
        std::string genre;
        int releaseYear = 2000;
        std::vector<std::uint32_t> songs;
        std::optional<std::uint32_t> libraryAlbum;
        bool operator==(const Album&) const = default;
    };
    struct Song {
        std::string id;
        std::string name;
        std::uint32_t album = 0;
        std::uint32_t artist = 0;
        int trackNumber = 1;
        std::int64_t durationMillis = 0;
        std::optional<std::uint32_t> librarySong;
        bool operator==(const Song&) const = default;
    };
    struct Playlist {
        std::string id;
        std::string name;
        std::string curator;
        std::string playlistType;
        std::string description;
        std::vector<std::uint32_t> songs;
        bool operator==(const Playlist&) const = default;
    };
    struct Station {
        std::string id;
        std::string name;
        bool operator==(const Station&) const = default;
    };
    struct LibrarySong {
        std::string id;
        std::uint32_t song = 0;
        std::int64_t dateAdded = 0;
        bool operator==(const LibrarySong&) const = default;
    };
    struct LibraryAlbum {
        std::string id;
        std::uint32_t album = 0;
        std::uint32_t artist = 0;
        std::vector<std::uint32_t> songs;
        std::int64_t dateAdded = 0;
        bool operator==(const LibraryAlbum&) const = default;
    };
    struct LibraryArtist {
        std::string id;
        std::uint32_t artist = 0;
        std::vector<std::uint32_t> albums;
        bool operator==(const LibraryArtist&) const = default;
    };
    struct LibraryPlaylist {
        std::string id;
        std::string name;
        std::string description;
        bool canEdit = true;
        std::optional<std::uint32_t> catalogPlaylist;
        std::vector<std::uint32_t> songs;
        std::int64_t dateAdded = 0;
        bool operator==(const LibraryPlaylist&) const = default;
    };
    enum class HomeKind { album, playlist, station };
    struct HomeItem {
        HomeKind kind = HomeKind::album;
        std::uint32_t index = 0;
        bool operator==(const HomeItem&) const = default;
    };
    struct RecommendationGroup {
        std::string id;
        std::string title;
        std::vector<HomeItem> items;
        bool operator==(const RecommendationGroup&) const = default;
    };

    // Generates the account; the library holds librarySongCount songs (capped at
    // maxLibrarySongs). A larger library extends a smaller one of the same seed: its songs,
    // albums and artists come first in the same order with the same ids.
    static DemoAccount generate(std::uint64_t seed, std::size_t librarySongCount);

    std::uint64_t seed = 0;
    std::string storefront = "us";
    std::vector<Artist> artists;
    std::vector<Album> albums;
    std::vector<Song> songs;
    std::vector<Playlist> playlists;
    std::vector<Station> stations;
    std::vector<LibrarySong> librarySongs;
    std::vector<LibraryAlbum> libraryAlbums;
    std::vector<LibraryArtist> libraryArtists;
    std::vector<LibraryPlaylist> libraryPlaylists;
    std::vector<HomeItem> recentlyPlayed;
    std::vector<RecommendationGroup> recommendations;
    // Catalog songs the user loves at the start.
    std::vector<std::uint32_t> lovedSongs;

    std::optional<std::uint32_t> findArtist(std::string_view id) const { return find(artistIndex, id); }
    std::optional<std::uint32_t> findAlbum(std::string_view id) const { return find(albumIndex, id); }
    std::optional<std::uint32_t> findSong(std::string_view id) const { return find(songIndex, id); }
    std::optional<std::uint32_t> findPlaylist(std::string_view id) const { return find(playlistIndex, id); }
    std::optional<std::uint32_t> findStation(std::string_view id) const { return find(stationIndex, id); }
    std::optional<std::uint32_t> findLibrarySong(std::string_view id) const { return find(librarySongIndex, id); }
    std::optional<std::uint32_t> findLibraryAlbum(std::string_view id) const { return find(libraryAlbumIndex, id); }
    std::optional<std::uint32_t> findLibraryArtist(std::string_view id) const { return find(libraryArtistIndex, id); }
    std::optional<std::uint32_t> findLibraryPlaylist(std::string_view id) const
    {
        return find(libraryPlaylistIndex, id);
    }

    // Playlist writes: a new editable library playlist, and a catalog song taken into the
    // library (as adding it to a playlist does); both return the new item's index.
    std::uint32_t addLibraryPlaylist(std::string name, std::string description, std::vector<std::uint32_t> songs,
                                     std::int64_t dateAdded);
    std::uint32_t addToLibrary(std::uint32_t song, std::int64_t dateAdded);

    // Rebuilds the id lookups; generate() calls it.
    void reindex();

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Index = std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>>;

    static std::optional<std::uint32_t> find(const Index& index, std::string_view id);
    static void fill(Index& index, const auto& items);

    Index artistIndex;
    Index albumIndex;
    Index songIndex;
    Index playlistIndex;
    Index stationIndex;
    Index librarySongIndex;
    Index libraryAlbumIndex;
    Index libraryArtistIndex;
    Index libraryPlaylistIndex;
};

} // namespace qf::fixture
