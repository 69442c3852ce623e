/*
 * Tests SongSorter::sorted for the title, artist, album and date-added orders, and for lists too
 * short to need any sorting. The local Song record holds only the fields these orders read.
 * tracksOf turns each Song into a library track that lasts 60 seconds, and sortedIds reduces the
 * sorted tracks to their library ids, so every expected order can be written as a plain list of
 * strings.
 */
#include "core/SongSorter.h"

#include <gtest/gtest.h>

using namespace qf;

namespace {

struct Song {
    std::string id;
    std::string title;
    std::string artist;
    std::string album;
    // Track number and date added are optional, so the tests can cover songs that lack them.
    std::optional<std::int64_t> number;
    std::optional<double> added;
};

Song song(std::string id, std::string title, std::string artist = "", std::string album = "",
          std::optional<std::int64_t> number = {}, std::optional<double> added = {})
{
    return Song{std::move(id), std::move(title), std::move(artist), std::move(album), number, added};
}

std::vector<Track> tracksOf(const std::vector<Song>& songs)
{
    std::vector<Track> tracks;
    for (const Song& s : songs) {
        // Every track is made with a library ref, so libraryID() in sortedIds always has a value.
        tracks.emplace_back(ItemRef::library(s.id), s.title, s.artist, s.album, 60, std::nullopt, s.number, s.added);
    }
    return tracks;
}

std::vector<std::string> sortedIds(const std::vector<Song>& songs, SongSort sort)
{
    std::vector<std::string> ids;
    for (const Track& track : SongSorter::sorted(tracksOf(songs), sort)) {
        ids.push_back(track.ref().libraryID()->raw());
    }
    return ids;
}

using Ids = std::vector<std::string>;

} // namespace

TEST(SongSorter, TitleIsLocalizedCaseInsensitiveAndNumeric)
{
    std::vector<Song> songs = {song("10", "Track 10"), song("B", "beta"),  song("2", "Track 2"), song("a", "alpha"),
                               song("A", "Alpha"),     song("e1", "Same"), song("e2", "Same")};
    // Title order is checked through relative positions, not one fixed list: "Track 2" comes
    // before "Track 10", "alpha" and "Alpha" sit next to each other ahead of "beta", and the two
    // equal titles "Same" keep their input order.
    Ids ids = sortedIds(songs, SongSort::title);
    // Gives the index of an id in the sorted result.
    auto at = [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at("2"), at("10"));
    EXPECT_EQ(std::abs(at("a") - at("A")), 1);
    EXPECT_LT(std::max(at("a"), at("A")), at("B"));
    EXPECT_EQ(at("e2"), at("e1") + 1);
    // Case breaks the tie between otherwise equal titles, whichever comes first.
    EXPECT_EQ(sortedIds({song("a", "alpha"), song("A", "Alpha")}, SongSort::title),
              sortedIds({song("A", "Alpha"), song("a", "alpha")}, SongSort::title));
}

TEST(SongSorter, ArtistAndAlbumUsePlainTextOrderAndTrackNumbers)
{
    std::vector<Song> songs = {
        song("lower", "t", "abba", "x", 1),
        song("b2", "t", "Beck", "Odelay", 2),
        song("b0", "t", "Beck", "Odelay"),
        song("b1", "t", "Beck", "Odelay", 1),
        song("bm", "t", "Beck", "Midnite", 9),
        song("same1", "t", "Cat", "Z", 3),
        song("same2", "t", "Cat", "Z", 3),
        song("o1", "t", "Zed", "Greatest", 1),
        song("o2", "t", "Amy", "Greatest", 2),
        song("pre", "t", "Beck", "Odelay Deluxe"),
        // Non-ASCII sorts by scalar value, after every ASCII letter; the decomposed spelling is the same artist.
        song("e2", "t", "E\xCC\x81mile", "\xC3\x89", 2),
        song("e1", "t", "\xC3\x89mile", "E\xCC\x81", 1),
    };
    // Artist order runs Amy, then Beck by album (Midnite before Odelay, unnumbered b0 before
    // tracks 1 and 2, then the longer "Odelay Deluxe"), then Cat in input order, then Zed.
    // Lowercase "abba" follows every uppercase name, and the two spellings of the accented name
    // compare equal, so track number 1 puts e1 first.
    EXPECT_EQ(sortedIds(songs, SongSort::artist),
              (Ids{"o2", "bm", "b0", "b1", "b2", "pre", "same1", "same2", "o1", "lower", "e1", "e2"}));
    // In album order, "Greatest" puts track 1 by Zed before track 2 by Amy, so the track number
    // ranks ahead of the artist. Lowercase "x" follows "Z", and the accented albums come last.
    EXPECT_EQ(sortedIds(songs, SongSort::album),
              (Ids{"o1", "o2", "bm", "b0", "b1", "b2", "pre", "same1", "same2", "lower", "e1", "e2"}));
}

TEST(SongSorter, DateAddedIsNewestFirstWithUndatedLastInInputOrder)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Song> songs = {
        song("none1", "t"), song("old", "t", "", "", {}, 1000.0), song("nan", "t", "", "", {}, nan),
        song("none2", "t"), song("new", "t", "", "", {}, 9e8),    song("ancient", "t", "", "", {}, -7e10)};
    // The expected order puts the dates 9e8 and 1000 first, newest first. Next come the undated
    // and NaN songs in input order, and the date -7e10 comes after all of them.
    EXPECT_EQ(sortedIds(songs, SongSort::dateAdded), (Ids{"new", "old", "none1", "nan", "none2", "ancient"}));
}

TEST(SongSorter, ANaNDateAddedSortsAsUndated)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Song undated = song("nan", "t", "", "", {}, nan);
    const Song before2001 = song("older", "t", "", "", {}, -7e8);
    const Song recent = song("new", "t", "", "", {}, 9e8);
    // Wherever the NaN song stands in the input, it ends up after every dated song (-7e8
    // included). Among songs with no usable date, input order holds: nan stays ahead of none.
    const std::pair<std::vector<Song>, Ids> cases[] = {
        {{undated, recent}, {"new", "nan"}},
        {{undated, before2001, recent}, {"new", "older", "nan"}},
        {{before2001, undated, recent}, {"new", "older", "nan"}},
        {{undated, song("none", "t"), recent}, {"new", "nan", "none"}},
    };
    for (const auto& [songs, expected] : cases) {
        EXPECT_EQ(sortedIds(songs, SongSort::dateAdded), expected);
    }
}

TEST(SongSorter, ShortListsComeBackUnchanged)
{
    // For every order, the empty list and a single-song list come back unchanged.
    for (SongSort sort : allSongSorts) {
        EXPECT_TRUE(SongSorter::sorted({}, sort).empty());
        std::vector<Track> one = tracksOf({song("1", "x")});
        EXPECT_EQ(SongSorter::sorted(one, sort), one);
    }
}
