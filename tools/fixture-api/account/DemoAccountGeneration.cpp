// The account made up from its seed: the catalog's music, the library drawn from it, playlists,
// stations and Home.
#include "tools/fixture-api/account/DemoAccount.h"

#include "tools/fixture-api/account/DemoAccountParts.h"
#include "tools/fixture-api/account/DemoNames.h"
#include "tools/fixture-api/account/SeededRandom.h"
#include "tools/fixture-api/account/WordLists.h"

#include <algorithm>
#include <set>

namespace qf::fixture {

using namespace demoAccountParts;

namespace {

// Sub-streams of the seed, one per kind of item.
enum Stream : std::uint64_t {
    // Each value selects a separate sub-stream, so draws for one kind of item never shift another
    // kind. New values go after albumTitleStream so the existing values stay unchanged.
    artistStream = 1,
    albumStream,
    playlistStream,
    stationStream,
    libraryPlaylistStream,
    loveStream,
    homeStream,
    additionStream,
    albumTitleStream,
};

// The demo clock stands still: the newest library additions are from 1 December 2026.
constexpr std::int64_t newestAddition = 1796083200;

// Gives a numeric id base of floor plus a seed-dependent offset below 400,000,000; salt keeps the
// songs', albums', artists' and stations' bases apart. Ids are then base plus position, so they
// run consecutively.
std::uint64_t numericBase(std::uint64_t seed, std::uint64_t salt, std::uint64_t floor)
{
    return floor + SeededRandom::mix(seed ^ (salt * 0xa0761d6478bd642fULL)) % 400'000'000ULL;
}

// Draws names from the stream until one is new, so names stay unique without depending on
// anything but earlier items.
template <typename MakeName>
std::string uniqueName(SeededRandom& random, std::set<std::string>& taken, MakeName makeName)
{
    // Makes up to nine draws in total. Because the number of draws varies, later draws from the
    // same random source shift with it. If every draw was taken, " II" is appended.
    auto name = makeName(random);
    for (int attempt = 0; attempt < 8 && taken.contains(name); ++attempt) {
        name = makeName(random);
    }
    if (taken.contains(name)) {
        name += " II";
    }
    taken.insert(name);
    return name;
}

// Adds whole albums until the song count reaches songTarget. Every artist and album draws from a
// stream keyed by its own position, so its content depends only on the seed and that position.
// This is why a larger account begins with the same items as a smaller one.
void generateCatalogMusic(DemoAccount& account, std::size_t songTarget)
{
    const auto seed = account.seed;
    const auto songBase = numericBase(seed, 1, 1'000'000'000ULL);
    const auto albumBase = numericBase(seed, 2, 1'400'000'000ULL);
    const auto artistBase = numericBase(seed, 3, 100'000'000ULL);
    std::set<std::string> artistNames;
    std::int64_t albumsLeftForArtist = 0;
    // The target is checked only between albums, so the catalog can exceed songTarget by up to one
    // album's tracks.
    for (std::uint64_t albumNumber = 0; account.songs.size() < songTarget; ++albumNumber) {
        // A new artist starts when the previous artist's album allowance runs out, which is also
        // the case on the first album.
        if (albumsLeftForArtist == 0) {
            auto random = SeededRandom::stream(seed, artistStream, account.artists.size());
            DemoAccount::Artist artist;
            artist.id = std::to_string(artistBase + account.artists.size());
            artist.name = uniqueName(random, artistNames, DemoNames::artist);
            artist.genre = std::string(random.pick(WordLists::genres()));
            albumsLeftForArtist = random.between(2, 5);
            account.artists.push_back(std::move(artist));
        }
        --albumsLeftForArtist;
        const auto artistIndex = static_cast<std::uint32_t>(account.artists.size() - 1);
        auto random = SeededRandom::stream(seed, albumStream, albumNumber);
        DemoAccount::Album album;
        album.id = std::to_string(albumBase + albumNumber);
        album.name = DemoNames::album(random);
        // A third of the titles begin with a coined word, so that a large library's titles do not
        // all share a few dozen beginnings. Drawn from a stream of their own: nothing else moves.
        if (auto naming = SeededRandom::stream(seed, albumTitleStream, albumNumber); naming.chance(1.0 / 3)) {
            album.name = DemoNames::coinedAlbum(naming);
        }
        album.artist = artistIndex;
        album.genre = account.artists[artistIndex].genre;
        album.releaseYear = static_cast<int>(random.between(1968, 2026));
        const auto trackCount = random.between(6, 14);
        const auto albumIndex = static_cast<std::uint32_t>(account.albums.size());
        for (std::int64_t track = 0; track < trackCount; ++track) {
            const bool opens = track == 0;
            // An opening track is short with a 0.2 chance. Later tracks are short with a 0.05
            // chance, but never the last track, because track + 1 < trackCount fails for it.
            const bool isShort = opens ? random.chance(0.2) : track + 1 < trackCount && random.chance(0.05);
            DemoAccount::Song song;
            song.id = std::to_string(songBase + account.songs.size());
            song.name = isShort ? DemoNames::shortPiece(random, opens) : DemoNames::song(random);
            song.album = albumIndex;
            song.artist = artistIndex;
            song.trackNumber = static_cast<int>(track + 1);
            // Whole seconds plus a fraction well inside the second, so the duration rounds to
            // the same whole second however a decoder pads it.
            const auto seconds = isShort ? random.between(5, 12) : random.between(140, 330);
            // Example: 200 seconds plus 250 ms gives 200250.
            song.durationMillis = seconds * 1000 + random.between(150, 400);
            album.songs.push_back(static_cast<std::uint32_t>(account.songs.size()));
            account.songs.push_back(std::move(song));
        }
        account.artists[artistIndex].albums.push_back(albumIndex);
        account.albums.push_back(std::move(album));
    }
}

// Takes the first songCount catalog songs in order and creates each library artist and library
// album the first time one of its songs appears. addedAt moves back with every new album, so
// earlier albums are the newest. Each song's dateAdded is its album's plus its track number in
// seconds.
void generateLibraryMusic(DemoAccount& account, std::size_t songCount)
{
    const auto seed = account.seed;
    std::int64_t addedAt = newestAddition;
    for (std::uint32_t songIndex = 0; songIndex < songCount; ++songIndex) {
        auto& song = account.songs[songIndex];
        auto& album = account.albums[song.album];
        auto& artist = account.artists[song.artist];
        if (!artist.libraryArtist) {
            artist.libraryArtist = static_cast<std::uint32_t>(account.libraryArtists.size());
            account.libraryArtists.push_back(
                {"r." + token(seed, libraryArtistIds, account.libraryArtists.size()), song.artist, {}});
        }
        if (!album.libraryAlbum) {
            auto random = SeededRandom::stream(seed, additionStream, song.album);
            // The step back is drawn from a stream keyed by the album's index, so it is the same
            // whatever the library size.
            addedAt -= random.between(3 * 3600, 40 * 3600);
            album.libraryAlbum = static_cast<std::uint32_t>(account.libraryAlbums.size());
            account.libraryAlbums.push_back({"l." + token(seed, libraryAlbumIds, account.libraryAlbums.size()),
                                             song.album,
                                             *artist.libraryArtist,
                                             {},
                                             addedAt});
            account.libraryArtists[*artist.libraryArtist].albums.push_back(*album.libraryAlbum);
        }
        auto& libraryAlbum = account.libraryAlbums[*album.libraryAlbum];
        song.librarySong = static_cast<std::uint32_t>(account.librarySongs.size());
        libraryAlbum.songs.push_back(*song.librarySong);
        account.librarySongs.push_back({"i." + token(seed, librarySongIds, account.librarySongs.size()), songIndex,
                                        libraryAlbum.dateAdded + song.trackNumber});
        // Loves use a stream per song with a 1 in 12 chance, so the set of loved songs for the
        // earlier songs stays the same as the library grows.
        if (SeededRandom::stream(seed, loveStream, songIndex).chance(1.0 / 12)) {
            account.lovedSongs.push_back(songIndex);
        }
    }
}

// Needs a non-empty catalog, because playlist songs and station artists are drawn with below()
// over the songs and artists vectors.
void generateCatalogExtras(DemoAccount& account)
{
    const auto seed = account.seed;
    std::set<std::string> names;
    for (std::uint64_t number = 0; number < 14; ++number) {
        auto random = SeededRandom::stream(seed, playlistStream, number);
        DemoAccount::Playlist playlist;
        // The id joins the tokens for number and number + 1000, giving 22 characters after "pl.".
        playlist.id = "pl." + token(seed, catalogPlaylistIds, number) + token(seed, catalogPlaylistIds, number + 1000);
        playlist.name = uniqueName(random, names, DemoNames::playlist);
        playlist.playlistType = "editorial";
        // Numbers 4 and 9 are user-shared and take a person's name as curator. Number 3 gets no
        // curator, and every other number gets an editorial curator.
        if (number % 5 == 4) {
            playlist.playlistType = "user-shared";
            playlist.curator = std::string(random.pick(WordLists::firstNames())) + " " +
                               std::string(random.pick(WordLists::lastNames()));
        } else if (number != 3) {
            playlist.curator = std::string(random.pick(WordLists::curators()));
        }
        playlist.description = "Hand-picked " + std::string(random.pick(WordLists::genres())) + " for " +
                               std::string(random.pick(WordLists::moods())) + " moments.";
        const auto count = random.between(15, 45);
        for (std::int64_t entry = 0; entry < count; ++entry) {
            playlist.songs.push_back(static_cast<std::uint32_t>(random.below(account.songs.size())));
        }
        account.playlists.push_back(std::move(playlist));
    }
    const auto stationBase = numericBase(seed, 4, 1'000'000'000ULL);
    for (std::uint64_t number = 0; number < 8; ++number) {
        auto random = SeededRandom::stream(seed, stationStream, number);
        // Stations 0 to 3 are named after a randomly picked artist. Stations 4 to 7 take genres at
        // positions 8, 10, 12 and 14, each wrapped by the genre list's size.
        const auto name = number < 4
                              ? account.artists[random.below(account.artists.size())].name + " Station"
                              : std::string(WordLists::genres()[number * 2 % WordLists::genres().size()]) + " Radio";
        account.stations.push_back({"ra." + std::to_string(stationBase + number), name});
    }
}

void generateLibraryPlaylists(DemoAccount& account)
{
    const auto songCount = account.librarySongs.size();
    if (songCount == 0) {
        return;
    }
    const auto seed = account.seed;
    // The count is 7 plus one per 5000 library songs, up to 15 in total: 12,000 songs give 7 + 2 =
    // 9.
    const auto playlistCount = 7 + std::min<std::size_t>(songCount / 5000, 8);
    std::set<std::string> names;
    std::int64_t addedAt = newestAddition;
    for (std::uint64_t number = 0; number < playlistCount; ++number) {
        auto random = SeededRandom::stream(seed, libraryPlaylistStream, number);
        DemoAccount::LibraryPlaylist playlist;
        playlist.id = "p." + token(seed, libraryPlaylistIds, number);
        addedAt -= random.between(2 * 86400, 20 * 86400);
        playlist.dateAdded = addedAt;
        std::int64_t length = random.between(8, 40);
        // Playlist 0 has 150 entries and playlist 1 has none. Playlists 2 and 3 are read-only
        // copies of catalog playlists 0 and 1 that keep those playlists' names and descriptions.
        // Their names are reserved in the set so the generated names avoid them.
        if (number == 0) {
            // Longer than one page of tracks.
            length = 150;
        } else if (number == 1) {
            length = 0;
        } else if (number == 2 || number == 3) {
            const auto source = static_cast<std::uint32_t>(number - 2);
            playlist.canEdit = false;
            playlist.catalogPlaylist = source;
            playlist.name = account.playlists[source].name;
            playlist.description = account.playlists[source].description;
            names.insert(playlist.name);
        }
        if (playlist.name.empty()) {
            playlist.name = uniqueName(random, names, DemoNames::libraryPlaylist);
        }
        for (std::int64_t entry = 0; entry < length; ++entry) {
            // Unlike catalog playlists, these entries are indices into librarySongs, drawn with
            // repeats allowed.
            playlist.songs.push_back(static_cast<std::uint32_t>(random.below(songCount)));
        }
        account.libraryPlaylists.push_back(std::move(playlist));
    }
}

DemoAccount::HomeItem homeItem(const DemoAccount& account, SeededRandom& random, DemoAccount::HomeKind kind)
{
    switch (kind) {
    case DemoAccount::HomeKind::album:
        return {kind, static_cast<std::uint32_t>(random.below(account.albums.size()))};
    case DemoAccount::HomeKind::playlist:
        return {kind, static_cast<std::uint32_t>(random.below(account.playlists.size()))};
    case DemoAccount::HomeKind::station:
        break;
    }
    // The station case falls through to this return, so every path returns an index into the
    // chosen kind's vector.
    return {kind, static_cast<std::uint32_t>(random.below(account.stations.size()))};
}

DemoAccount::HomeKind anyKind(SeededRandom& random)
{
    const auto roll = random.below(20);
    // A roll below 12 picks an album, 12 to 16 a playlist, and anything higher a station.
    return roll < 12 ? DemoAccount::HomeKind::album
                     : (roll < 17 ? DemoAccount::HomeKind::playlist : DemoAccount::HomeKind::station);
}

void generateHome(DemoAccount& account)
{
    // One stream feeds all of Home. The 25 recently played items are drawn first, then the mood
    // title, then the groups, so reordering these steps changes everything after the change.
    auto random = SeededRandom::stream(account.seed, homeStream, 0);
    // More than the 20 that a Home shows, so that the cut can be seen.
    for (int entry = 0; entry < 25; ++entry) {
        account.recentlyPlayed.push_back(homeItem(account, random, anyKind(random)));
    }
    const std::vector<std::pair<std::string, std::vector<DemoAccount::HomeKind>>> groups{
        {"Made for You", {DemoAccount::HomeKind::playlist, DemoAccount::HomeKind::station}},
        {"New Releases", {DemoAccount::HomeKind::album}},
        {std::string(random.pick(WordLists::moods())) + " Picks",
         {DemoAccount::HomeKind::album, DemoAccount::HomeKind::playlist}},
        {"Stations for You", {DemoAccount::HomeKind::station}},
    };
    for (std::size_t number = 0; number < groups.size(); ++number) {
        DemoAccount::RecommendationGroup group{
            "rec." + token(account.seed, recommendationIds, number), groups[number].first, {}};
        const auto& kinds = groups[number].second;
        for (int entry = 0; entry < 12; ++entry) {
            // Each group gets 12 items, and each item's kind is picked from the group's kinds;
            // items may repeat.
            group.items.push_back(homeItem(account, random, kinds[random.below(kinds.size())]));
        }
        account.recommendations.push_back(std::move(group));
    }
}

} // namespace

DemoAccount DemoAccount::generate(std::uint64_t seed, std::size_t librarySongCount)
{
    DemoAccount account;
    account.seed = seed;
    const auto songCount = std::min(librarySongCount, maxLibrarySongs);
    // The catalog is built first and is larger than the library: 10,000 songs give a target of
    // 12,000, while 500 give 800. The order of the steps matters, because the library needs
    // catalog songs, the extras need songs and artists, library playlists copy catalog playlists 0
    // and 1, and Home needs albums, playlists and stations.
    generateCatalogMusic(account, songCount + std::max<std::size_t>(300, songCount / 5));
    generateLibraryMusic(account, songCount);
    generateCatalogExtras(account);
    generateLibraryPlaylists(account);
    generateHome(account);
    // Generation appends items without indexing them, so the lookups are built once at the end.
    account.reindex();
    return account;
}

} // namespace qf::fixture
