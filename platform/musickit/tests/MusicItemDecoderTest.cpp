/*
 * Tests MusicItemDecoder, which turns JSON resources of the form {id, type, attributes} into typed
 * items such as Song, Album or Playlist. When a required field has the wrong shape it throws a
 * MusicKitError of kind malformed. Display data such as colors, artwork, dates and preview
 * addresses degrades to nullopt instead of failing. Texts are cut to maximumTextLength by
 * bounded(), which keeps surrogate pairs whole. The local json helper turns literals into values.
 */
#include "platform/musickit/MusicItemDecoder.h"
#include "platform/musickit/MusicKitError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qf {
namespace {

// A parse error is recorded as a non-fatal failure that names the text. In that case the result is
// the empty object QJsonDocument gives for an invalid document.
QJsonValue json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

TEST(MusicItemDecoderTest, LibrarySongWithEveryAttribute)
{
    const Song song = MusicItemDecoder::song(json(R"({"id": "i.abc", "type": "library-songs", "attributes": {
        "name": "Moonlight", "artistName": "Ada", "albumName": "Tides", "durationInMillis": 241500,
        "trackNumber": 3, "dateAdded": "2001-01-02T00:00:00Z",
        "artwork": {"url": "http://127.0.0.1:1/artwork/7/{w}x{h}.png", "width": 1200, "height": 1200,
                    "bgColor": "ff8000", "textColor1": "FFFFFF"},
        "playParams": {"id": "i.abc", "kind": "song", "isLibrary": true, "catalogId": "1234"},
        "previews": [{"url": "http://127.0.0.1:1/previews/1234.wav"}]}})"));
    EXPECT_EQ(song.id.rawValue, "i.abc");
    EXPECT_TRUE(song.isLibrary);
    EXPECT_EQ(song.title, "Moonlight");
    EXPECT_EQ(song.artistName, "Ada");
    EXPECT_EQ(song.albumTitle, "Tides");
    // 241500 ms becomes 241.5 s.
    EXPECT_EQ(song.duration, 241.5);
    EXPECT_EQ(song.trackNumber, 3);
    // Dates are seconds from the decoder's reference instant; this stamp lies one day after it, so
    // the result is 86400.
    EXPECT_EQ(song.libraryAddedDate, 86400.0);
    EXPECT_EQ(song.previewURL, QUrl("http://127.0.0.1:1/previews/1234.wav"));
    EXPECT_EQ(song.catalogID, MusicItemID{"1234"});
    ASSERT_TRUE(song.artwork);
    // Hex color strings become integers, with upper and lower case both accepted.
    EXPECT_EQ(song.artwork->backgroundColor, 0xff8000u);
    EXPECT_EQ(song.artwork->primaryTextColor, 0xffffffu);
    // url() fills {w} with 100 and {h} with 50.
    EXPECT_EQ(song.artwork->url(100, 50), QUrl("http://127.0.0.1:1/artwork/7/100x50.png"));
}

TEST(MusicItemDecoderTest, MissingAttributesAreAbsent)
{
    const Song song = MusicItemDecoder::song(json(R"({"id": "123", "type": "songs", "attributes": {"name": "x"}})"));
    // The catalog type "songs" gives isLibrary false. artistName is a plain string that defaults
    // to empty, while the other absent fields stay nullopt.
    EXPECT_FALSE(song.isLibrary);
    EXPECT_EQ(song.artistName, "");
    EXPECT_EQ(song.albumTitle, std::nullopt);
    EXPECT_EQ(song.duration, std::nullopt);
    EXPECT_EQ(song.artwork, std::nullopt);
    EXPECT_EQ(song.previewURL, std::nullopt);
}

TEST(MusicItemDecoderTest, WrongShapesAreTypedErrors)
{
    // The cases are, in order: a missing id, a numeric id, a type other than a song, an array of
    // attributes, a numeric name, a string duration, missing attributes, and a library song whose
    // texts are all null.
    const char* cases[] = {
        R"({"type": "songs", "attributes": {}})",
        R"({"id": 12, "type": "songs"})",
        R"({"id": "1", "type": "albums"})",
        R"({"id": "1", "type": "songs", "attributes": []})",
        R"({"id": "1", "type": "songs", "attributes": {"name": 5}})",
        R"({"id": "1", "type": "songs", "attributes": {"name": "x", "durationInMillis": "long"}})",
        R"({"id": "1", "type": "songs"})",
        R"({"id": "1", "type": "library-songs", "attributes": {"name": null, "artistName": null, "albumName": null}})",
    };
    for (const char* text : cases) {
        try {
            MusicItemDecoder::song(json(text));
            // Reaching this line means the decoder accepted a malformed shape.
            ADD_FAILURE() << text;
        } catch (const MusicKitError& error) {
            EXPECT_EQ(error.kind(), MusicKitError::Kind::malformed) << text;
        }
    }
    // A bare number is not an item.
    EXPECT_THROW(MusicItemDecoder::item(QJsonValue(3)), MusicKitError);
    EXPECT_THROW(MusicItemDecoder::track(json(R"({"id": "1", "type": "albums"})")), MusicKitError);
}

// A reply under the page cap can still carry megabytes in one text; what an item keeps is bounded.
TEST(MusicItemDecoderTest, TextsAreBoundedWhenDecoded)
{
    const qsizetype bound = MusicItemDecoder::maximumTextLength;
    // The text holds 4 Mi characters, well past any plausible bound.
    const QString huge(4 * 1024 * 1024, QLatin1Char('x'));
    const auto resource = [](const QString& type, const QString& id, const QJsonObject& attributes) {
        return QJsonObject{{"id", id}, {"type", type}, {"attributes", attributes}};
    };
    const QJsonObject texts{{"name", huge},
                            {"artistName", huge},
                            {"albumName", huge},
                            {"curatorName", huge},
                            {"playlistType", huge},
                            {"artwork", QJsonObject{{"url", huge}}},
                            {"previews", QJsonArray{QJsonObject{{"url", "http://a/" + huge}}}},
                            {"playParams", QJsonObject{{"catalogId", huge}}}};

    const Song song = MusicItemDecoder::song(resource("library-songs", "i.1", texts));
    EXPECT_EQ(song.title, huge.left(bound));
    EXPECT_EQ(song.artistName.size(), bound);
    EXPECT_EQ(song.albumTitle->size(), bound);
    // Artwork, preview and catalog id whose text runs over the bound come out absent rather than
    // cut.
    EXPECT_EQ(song.artwork, std::nullopt);
    EXPECT_EQ(song.previewURL, std::nullopt);
    EXPECT_EQ(song.catalogID, std::nullopt);
    const Playlist playlist = MusicItemDecoder::playlist(resource("playlists", "p.1", texts));
    EXPECT_EQ(playlist.name.size(), bound);
    EXPECT_EQ(playlist.curatorName->size(), bound);
    EXPECT_EQ(std::get<Album>(MusicItemDecoder::item(resource("albums", "a.1", texts))).artistName.size(), bound);
    EXPECT_EQ(std::get<Artist>(MusicItemDecoder::item(resource("artists", "r.1", texts))).name.size(), bound);
    EXPECT_EQ(std::get<Station>(MusicItemDecoder::item(resource("stations", "s.1", texts))).name.size(), bound);
    EXPECT_EQ(std::get<MusicVideo>(MusicItemDecoder::item(resource("music-videos", "v.1", texts))).title.size(), bound);

    // An id or a type cut short would name another item: such an item is malformed.
    for (const QJsonObject& item : {resource("songs", huge, {{"name", "x"}}), resource(huge, "1", {{"name", "x"}})}) {
        try {
            MusicItemDecoder::item(item);
            ADD_FAILURE() << "decoded";
        } catch (const MusicKitError& error) {
            EXPECT_EQ(error.kind(), MusicKitError::Kind::malformed);
        }
    }

    // The cut never leaves half of a character outside the basic plane.
    QString pairs;
    // Each music note is one high and one low surrogate. With the leading 'a', high surrogates sit
    // at odd indices, so for an even bound the unit at bound-1 is a high one and is dropped. For
    // example, with a bound of 4, "a",H,L,H,L keeps "a",H,L, which is 3 units ending in a low
    // surrogate.
    while (pairs.size() <= bound) {
        pairs += QString::fromUtf8("\U0001F3B5");
    }
    const QString cut = MusicItemDecoder::bounded(QLatin1Char('a') + pairs);
    EXPECT_EQ(cut.size(), bound - 1);
    EXPECT_TRUE(cut.back().isLowSurrogate());
    // A text under the bound comes back unchanged.
    EXPECT_EQ(MusicItemDecoder::bounded(QStringLiteral("Moonlight")), QStringLiteral("Moonlight"));
}

TEST(MusicItemDecoderTest, ItemChoosesTheTypeAndKeepsUnknownOnes)
{
    EXPECT_TRUE(
        std::holds_alternative<Album>(MusicItemDecoder::item(json(R"({"id": "l.1", "type": "library-albums"})"))));
    EXPECT_TRUE(std::holds_alternative<Station>(MusicItemDecoder::item(json(R"({"id": "ra.1", "type": "stations"})"))));
    EXPECT_TRUE(
        std::holds_alternative<MusicVideo>(MusicItemDecoder::item(json(R"({"id": "9", "type": "music-videos"})"))));
    // An unknown type is kept as OtherMusicItem with its id and type string.
    EXPECT_EQ(MusicItemDecoder::item(json(R"({"id": "5", "type": "curators"})")),
              MusicItem(OtherMusicItem{MusicItemID{"5"}, "curators"}));
}

TEST(MusicItemDecoderTest, PlaylistKindAndCurator)
{
    const Playlist editorial = MusicItemDecoder::playlist(json(
        R"({"id": "pl.1", "type": "playlists", "attributes": {"name": "Chill", "curatorName": "Apple Music", "playlistType": "editorial"}})"));
    // A playlistType of "editorial" maps to Kind::editorial.
    EXPECT_EQ(editorial.kind, Playlist::Kind::editorial);
    EXPECT_EQ(editorial.curatorName, "Apple Music");
    const Playlist mine = MusicItemDecoder::playlist(
        json(R"({"id": "p.1", "type": "library-playlists", "attributes": {"name": "Mine"}})"));
    // An absent playlistType or curatorName stays nullopt, and the type library-playlists sets
    // isLibrary.
    EXPECT_EQ(mine.kind, std::nullopt);
    EXPECT_EQ(mine.curatorName, std::nullopt);
    EXPECT_TRUE(mine.isLibrary);
}

TEST(MusicItemDecoderTest, DisplayDataDegradesToNone)
{
    // A color must be exactly six hex digits: five digits, a "0x" prefix, non-hex letters and a
    // number all give nullopt.
    EXPECT_EQ(MusicItemDecoder::color(QJsonValue("12345")), std::nullopt);
    EXPECT_EQ(MusicItemDecoder::color(QJsonValue("0x1234")), std::nullopt);
    EXPECT_EQ(MusicItemDecoder::color(QJsonValue("zz0000")), std::nullopt);
    EXPECT_EQ(MusicItemDecoder::color(QJsonValue(7)), std::nullopt);
    // Artwork without a url is absent.
    EXPECT_EQ(MusicItemDecoder::artwork(json(R"({"width": 10})")), std::nullopt);
    EXPECT_EQ(MusicItemDecoder::date(QJsonValue("yesterday")), std::nullopt);
    // A stamp without a zone is still read, one minute past the reference gives 60, and a bare day
    // two days later gives 172800.
    EXPECT_EQ(MusicItemDecoder::date(QJsonValue("2001-01-01T00:01:00")), 60.0);
    EXPECT_EQ(MusicItemDecoder::date(QJsonValue("2001-01-03")), 2 * 86400.0);
    Artwork relative;
    relative.urlTemplate = "/relative/{w}x{h}.png";
    // A relative template yields no address.
    EXPECT_EQ(relative.url(1, 1), std::nullopt);
}

} // namespace
} // namespace qf
