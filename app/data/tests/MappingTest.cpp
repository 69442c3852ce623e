/*
 * Exercises MusicService's static mapping helpers without any server: artwork URL templates and
 * their colours, packing a QColor into a 0xRRGGBB value, turning decoded songs, artists and
 * playlists into Track and Collection values, and swapping library songs for matching local files.
 * song() and file() build the two sides of that last check: library tracks with artwork, a track
 * number and a date added, and local tracks made from a file path.
 */
#include "app/data/MusicService.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

Track song(std::string_view id, std::string_view title, std::string_view artist, std::string_view album,
           double duration)
{
    return Track(ItemRef::library(id), title, artist, album, duration,
                 ArtworkRef("https://art/{w}x{h}.jpg", 0x102030, std::nullopt), 4, 700000000.0);
}

Track file(std::string_view path, std::string_view title, std::string_view artist, std::string_view album,
           double duration)
{
    return Track(ItemRef::local(Url::fromLocalPath(path)), title, artist, album, duration);
}

TEST(ArtworkTemplateTest, TurnsTheRequestedSizeIntoPlaceholders)
{
    const struct {
        const char* urlTemplate;
        const char* expected;
    } cases[] = {
        // A template with both placeholders is kept as it comes, whatever "7777"s its name holds.
        {"https://is1.example/image/{w}x{h}bb.jpg", "https://is1.example/image/{w}x{h}bb.jpg"},
        {"https://art.example/a.jpg?w={w}&h={h}", "https://art.example/a.jpg?w={w}&h={h}"},
        {"https://is1.example/v4/77777777/17777/{w}x{h}.jpg", "https://is1.example/v4/77777777/17777/{w}x{h}.jpg"},
        {"https://is1.example/77/77/{w}x{h}-7777.png", "https://is1.example/77/77/{w}x{h}-7777.png"},
        {"https://is1.example/ab7777-c7777/{w}x{h}bb.{f}", "https://is1.example/ab7777-c7777/{w}x{h}bb.png"},
        // A URL of a fixed size: a "7777" that stands alone as a number is that size.
        {"https://is1.example/v4/17777/7777x7777bb.jpg", "https://is1.example/v4/17777/{w}x{h}bb.jpg"},
        {"https://is1.example/77/77/7777x7777-7777.png", "https://is1.example/77/77/{w}x{h}-{w}.png"},
    };
    for (const auto& example : cases) {
        // Colours pass through unchanged in every case; {f} is filled with png, and in the last
        // case the third standalone number also becomes {w}.
        const std::optional<ArtworkRef> artwork =
            MusicService::artwork(Artwork{example.urlTemplate, 3000, 3000, 0xff0000, 0x00ff00});
        ASSERT_TRUE(artwork) << example.urlTemplate;
        EXPECT_EQ(artwork->urlTemplate(), example.expected);
        EXPECT_EQ(artwork->background(), 0xff0000u);
        EXPECT_EQ(artwork->primaryText(), 0x00ff00u);
    }
    // Missing artwork and a string that is not a URL template both give nullopt.
    EXPECT_FALSE(MusicService::artwork(std::nullopt));
    EXPECT_FALSE(MusicService::artwork(Artwork{"no url at all", {}, {}, {}, {}}));
}

TEST(ColourPackingTest, TruncatesComponents)
{
    // Components are truncated, not rounded, so a half-intensity green packs as 0x7f rather than
    // 0x80.
    EXPECT_EQ(MusicService::rgb(QColor::fromRgbF(1.0f, 0.5f, 0.0f)), 0xff7f00u);
    // Alpha is dropped from the packed value.
    EXPECT_EQ(MusicService::rgb(QColor::fromRgbF(0.0f, 1.0f, 1.0f, 0.2f)), 0x00ffffu);
    EXPECT_EQ(MusicService::rgb(QColor::fromHsvF(0.0f, 1.0f, 1.0f)), 0xff0000u);
    // An invalid QColor gives nullopt instead of black.
    EXPECT_EQ(MusicService::rgb(QColor()), std::nullopt);
}

TEST(ItemMappingTest, SongsAndCollections)
{
    Song item{MusicItemID{"i.9"}, "Title", "Artist", std::nullopt, std::nullopt, std::nullopt, 3, 12.0, {}, {}, true};
    // The same song maps to a library ref when the flag is true and to a catalog ref when it is
    // false; a missing album and duration become an empty string and zero, while 3 and 12.0 carry
    // through as the track's last two values.
    const Track library = MusicService::track(item, true);
    EXPECT_EQ(library, Track(ItemRef::library("i.9"), "Title", "Artist", "", 0.0, std::nullopt, 3, 12.0));
    EXPECT_EQ(MusicService::track(item, false).ref(), ItemRef::catalog("i.9"));

    const Artist artist{MusicItemID{"5"}, "Name", std::nullopt, false};
    EXPECT_EQ(MusicService::collection(artist, false),
              Collection(ItemRef::catalog("5"), ItemKind::artist, "Name", "Artist"));

    // Only library playlists with no kind or a user-shared kind are editable; editorial and
    // personal-mix ones and every catalog one are read-only, and all six keep the subtitle
    // Playlist.
    const struct {
        std::optional<Playlist::Kind> kind;
        bool library;
        bool editable;
    } playlists[] = {
        {std::nullopt, true, true},
        {Playlist::Kind::userShared, true, true},
        {Playlist::Kind::editorial, true, false},
        {Playlist::Kind::personalMix, true, false},
        {std::nullopt, false, false},
        {Playlist::Kind::userShared, false, false},
    };
    for (const auto& example : playlists) {
        const Playlist playlist{MusicItemID{"p.1"}, "Mix", std::nullopt, example.kind, std::nullopt, example.library};
        const Collection mapped = MusicService::collection(playlist, example.library);
        EXPECT_EQ(mapped.isEditable(), example.editable);
        EXPECT_EQ(mapped.subtitle(), "Playlist");
    }
    // A catalog editorial playlist given an empty string in its third field gets an empty subtitle
    // instead.
    const Playlist curated{MusicItemID{"pl.2"}, "Hits", QString(), Playlist::Kind::editorial, std::nullopt, false};
    EXPECT_EQ(MusicService::collection(curated, false).subtitle(), "");
}

TEST(PreferLocalFilesTest, MatchesByFoldedTitleArtistAlbumAndRoundedDuration)
{
    // Matching folds case, accents and full-width letters, and compares durations rounded to whole
    // seconds: 241.5 and 242.4 both round to 242, 241.49 to 241, and 9.6 to 10.
    const std::vector<Track> songs = {
        song("i.1", "Café", "Zoë", "Ｌｉｖｅ", 241.5),
        song("i.2", "Other", "Zoë", "Live", 100.0),
        song("i.3", "cafe", "zoe", "live", 242.4),
        song("i.4", "Short", "A", "B", 241.49),
        song("i.5", "Gone", "", "", 10.0),
    };
    const std::vector<Track> local = {
        file("/m/cafe-first.m4a", "CAFE", "ZOE", "Live", 242.0),
        file("/m/cafe-second.m4a", "Cafe", "Zoe", "Live", 242.0),
        file("/m/short.m4a", "Short", "A", "B", 241.0),
        file("/m/gone.m4a", "Gone", "", "", 9.6),
        file("/m/unmatched.m4a", "Nothing", "Here", "At all", 1.0),
    };
    const std::vector<Track> result = MusicService::preferLocalFiles(songs, local);
    ASSERT_EQ(result.size(), songs.size());
    // Two local files match the first song; the earlier one in the list wins, and it serves both
    // song 0 and song 2.
    EXPECT_EQ(result[0].ref(), local[0].ref());
    EXPECT_EQ(result[2].ref(), local[0].ref());
    // A song with no matching file comes back unchanged.
    EXPECT_EQ(result[1], songs[1]);
    EXPECT_EQ(result[3].ref(), local[2].ref());
    EXPECT_EQ(result[4].ref(), local[3].ref());
    // Everything but the ref stays the library song's.
    Track expected = songs[0];
    expected = Track(local[0].ref(), expected.title(), expected.artist(), expected.album(), expected.duration(),
                     expected.artwork(), expected.trackNumber(), expected.dateAdded());
    EXPECT_EQ(result[0], expected);
    // No songs gives no result, whatever local files there are.
    EXPECT_TRUE(MusicService::preferLocalFiles({}, local).empty());
}

} // namespace
} // namespace qf
