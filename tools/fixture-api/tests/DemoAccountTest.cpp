/*
 * Checks that the demo account generator is deterministic for a seed, keeps the asked library size
 * up to its cap, and grows a larger library as an extension of a smaller one with the same seed.
 * It also checks that library items link to their catalog entries through indices and shaped ids.
 * The local folder plan built from an account is checked too: its matched files must agree with
 * their library songs on title, artist, album and rounded seconds, it must use five formats, and
 * it must come out the same for the same account.
 */
#include "tools/fixture-api/account/DemoAccount.h"
#include "tools/fixture-api/account/LocalFolderPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace qf::fixture {
namespace {

TEST(DemoAccount, sameSeedGivesSameAccountAndOtherSeedsDiffer)
{
    // Seed 7 with 400 library songs; comparing every generated list shows determinism, while seed
    // 8 only has to change the first song or artist name.
    const auto first = DemoAccount::generate(7, 400);
    const auto second = DemoAccount::generate(7, 400);
    EXPECT_EQ(first.songs, second.songs);
    EXPECT_EQ(first.librarySongs, second.librarySongs);
    EXPECT_EQ(first.libraryPlaylists, second.libraryPlaylists);
    EXPECT_EQ(first.recommendations, second.recommendations);
    EXPECT_EQ(first.lovedSongs, second.lovedSongs);

    const auto other = DemoAccount::generate(8, 400);
    EXPECT_NE(first.songs[0].name + first.artists[0].name, other.songs[0].name + other.artists[0].name);
}

// Whether the type-select self-test finds an album to type in the second half of the library's
// albums: its first four characters are ASCII letters or digits, the first is not a q, and no
// earlier album's title begins with them, ignoring case.
bool secondHalfHasTypeSelectCandidate(const DemoAccount& account)
{
    std::set<std::string> earlier;
    const std::size_t count = account.libraryAlbums.size();
    for (std::size_t index = 0; index < count; ++index) {
        // The library album's index leads into the catalog albums; substr keeps shorter titles
        // whole, so they are lowercased and recorded but can never qualify.
        std::string prefix = account.albums[account.libraryAlbums[index].album].name.substr(0, 4);
        for (char& character : prefix) {
            character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        }
        const bool qualifies =
            prefix.size() == 4 && prefix[0] != 'q' && std::all_of(prefix.begin(), prefix.end(), [](char character) {
                return std::isalnum(static_cast<unsigned char>(character));
            });
        // Only albums at index count / 2 or later can answer, so with 10 albums that is indices 5
        // to 9; every prefix is recorded whether it qualifies or not, so a later album whose
        // prefix an earlier one already has is passed over.
        if (qualifies && index >= count / 2 && !earlier.contains(prefix)) {
            return true;
        }
        earlier.insert(prefix);
    }
    return false;
}

TEST(DemoAccount, everySizeTheBenchmarksUseHasAnAlbumTheTypeSelectTestCanType)
{
    for (const std::uint64_t seed : {1, 2}) {
        for (const std::size_t songs : {600, 2000, 20000, 50000}) {
            EXPECT_TRUE(secondHalfHasTypeSelectCandidate(DemoAccount::generate(seed, songs)))
                << "seed " << seed << ", " << songs << " songs";
        }
    }
}

TEST(DemoAccount, librarySizeHoldsAndIsCapped)
{
    // Both 0 and a size past the cap are tried: the library holds min(size, maxLibrarySongs)
    // songs, and the playlists list is empty only when the library is.
    for (const std::size_t size : {0u, 1u, 600u, 50000u, 200001u}) {
        const auto account = DemoAccount::generate(1, size);
        EXPECT_EQ(account.librarySongs.size(), std::min(size, DemoAccount::maxLibrarySongs)) << size;
        // The catalog holds songs beyond the library, for search and Home.
        EXPECT_GE(account.songs.size(), account.librarySongs.size() + 300) << size;
        EXPECT_EQ(account.libraryPlaylists.empty(), size == 0) << size;
    }
}

TEST(DemoAccount, largerLibraryExtendsSmallerOneOfSameSeed)
{
    const auto small = DemoAccount::generate(3, 120);
    const auto large = DemoAccount::generate(3, 2000);
    // The first small.librarySongs.size() library entries, and the catalog songs at the same
    // indices, must be equal, so a larger size only appends.
    for (std::size_t index = 0; index < small.librarySongs.size(); ++index) {
        EXPECT_EQ(small.librarySongs[index], large.librarySongs[index]);
        EXPECT_EQ(small.songs[index].name, large.songs[index].name);
    }
}

TEST(DemoAccount, idsAreUniqueShapedAndLibraryItemsPointAtTheirCatalogCounterparts)
{
    const auto account = DemoAccount::generate(5, 3000);
    std::set<std::string> libraryIds;
    for (const auto& song : account.librarySongs) {
        EXPECT_TRUE(song.id.starts_with("i.")) << song.id;
        EXPECT_TRUE(libraryIds.insert(song.id).second) << song.id;
        // Each catalog song points back at its library entry, and looking that entry up by its id
        // must give the same index.
        EXPECT_EQ(account.songs[song.song].librarySong, account.findLibrarySong(song.id));
    }
    for (const auto& album : account.libraryAlbums) {
        EXPECT_TRUE(album.id.starts_with("l.")) << album.id;
        for (const auto song : album.songs) {
            // An album's songs are indices into librarySongs, and each one's catalog song must
            // belong to that same album.
            EXPECT_EQ(account.songs[account.librarySongs[song].song].album, album.album);
        }
    }
    for (const auto& playlist : account.libraryPlaylists) {
        EXPECT_TRUE(playlist.id.starts_with("p.")) << playlist.id;
    }
    std::set<std::string> catalogIds;
    for (const auto& song : account.songs) {
        // Catalog ids are made only of digits, unlike the prefixed library ids.
        EXPECT_EQ(song.id.find_first_not_of("0123456789"), std::string::npos) << song.id;
        EXPECT_TRUE(catalogIds.insert(song.id).second) << song.id;
    }
    // At least one playlist must be read-only; the server test that expects a 403 on writes
    // depends on it.
    EXPECT_TRUE(std::any_of(account.libraryPlaylists.begin(), account.libraryPlaylists.end(),
                            [](const auto& playlist) { return !playlist.canEdit; }));
    EXPECT_EQ(account.recentlyPlayed.size(), 25u);
}

TEST(LocalFolderPlan, matchesShortLibrarySongsExactlyAndAddsLocalOnlyFiles)
{
    const auto account = DemoAccount::generate(1, 600);
    const auto files = LocalFolderPlan::plan(account);
    ASSERT_EQ(files.size(), LocalFolderPlan::fileCount);
    std::set<std::string> formats;
    std::size_t matches = 0;
    for (const auto& file : files) {
        formats.insert(file.format);
        EXPECT_EQ(file.relativePath.find(".."), std::string::npos) << file.relativePath;
        if (!file.librarySong) {
            continue;
        }
        ++matches;
        const auto& song = account.songs[account.librarySongs[*file.librarySong].song];
        EXPECT_EQ(file.title, song.name);
        EXPECT_EQ(file.artist, account.artists[song.artist].name);
        EXPECT_EQ(file.album, account.albums[song.album].name);
        // Seconds round the millisecond length to the nearest second, halves up: 215500 ms gives
        // (215500 + 500) / 1000 = 216, and 215499 ms gives 215.
        EXPECT_EQ(file.seconds, (song.durationMillis + 500) / 1000);
    }
    // Files with no library song are the local-only ones; exactly maxMatches files must match.
    EXPECT_EQ(matches, LocalFolderPlan::maxMatches);
    EXPECT_EQ(formats, (std::set<std::string>{"flac", "m4a", "mp3", "ogg", "wav"}));
    // Planning again from a fresh account with the same seed and size gives equal files.
    EXPECT_EQ(files, LocalFolderPlan::plan(DemoAccount::generate(1, 600)));
}

} // namespace
} // namespace qf::fixture
