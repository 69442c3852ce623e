/*
 * Checks the media records that are saved and restored. ItemRef identity and hashing depend on its
 * kind, and it encodes as one case key with its payload under "_0". ArtworkRef fills a URL
 * template. Track builds a folded search key that follows edits, keeps copies independent, encodes
 * only present optionals and decodes both from a KeyedValue tree and in place from a binary plist.
 * Collection, Library and Home round-trip. Texts compare after canonical normalization, so
 * equality, hashing and search keys treat composed and decomposed spellings alike.
 */
#include "core/BinaryPlist.h"
#include "core/DecodingError.h"
#include "core/Home.h"
#include "core/Library.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

using namespace qf;

namespace {

// The texts mix an accent, full-width letters and an accented album, so folding has work to do in
// each field.
Track sampleTrack()
{
    return Track(ItemRef::catalog("1"), "Café Noir", "ＭＯＯＮ", "Étude", 201.5);
}

// The playlist has artwork with a {w}x{h} template and one colour, with the trailing flag set to
// true.
Collection samplePlaylist()
{
    return Collection(ItemRef::library("p.1"), ItemKind::playlist, "Mix", "Me",
                      ArtworkRef("https://a/{w}x{h}.jpg", 0x112233, std::nullopt), true);
}

// Returns the keys in stored order, which the tests compare to check the order encoding writes.
std::vector<std::string> keysOf(const KeyedValue& value)
{
    std::vector<std::string> keys;
    for (const auto& member : value.asDictionary()) {
        keys.push_back(member.first);
    }
    return keys;
}

} // namespace

TEST(ItemRef, CaseIsPartOfIdentity)
{
    ItemRef catalog = ItemRef::catalog("123");
    ItemRef library = ItemRef::library("123");
    EXPECT_NE(catalog, library);
    // The same raw id under different kinds differs in hash as well as in equality.
    EXPECT_NE(std::hash<ItemRef>{}(catalog), std::hash<ItemRef>{}(library));
    EXPECT_EQ(ItemRef::library("123"), library);
    std::unordered_set<ItemRef> set{catalog, library, ItemRef::library("123")};
    // The repeated library ref collapses, leaving the two kinds.
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(library.isLibrary());
    // A library ref is not local, and only refs built from a URL are.
    EXPECT_FALSE(library.isLocal());
    EXPECT_TRUE(ItemRef::local(Url::fromLocalPath("/m/a.mp3")).isLocal());
    EXPECT_EQ(CatalogID("9").description(), "catalog:9");
    EXPECT_EQ(LibraryID("9").description(), "library:9");
}

TEST(ItemRef, CanonicallyEquivalentTextsAreEqualAndHashAlike)
{
    // The composed and decomposed spellings are equal and hash alike, so a set or map keyed by
    // ItemRef treats them as one.
    ItemRef composed = ItemRef::library("caf\xC3\xA9");
    ItemRef decomposed = ItemRef::library("cafe\xCC\x81");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<ItemRef>{}(composed), std::hash<ItemRef>{}(decomposed));

    EXPECT_EQ(CatalogID("a\xFF").raw(), "a\xEF\xBF\xBD"); // malformed UTF-8 becomes U+FFFD

    Track a = sampleTrack();
    Track b = sampleTrack();
    // Track equality and hashing follow the same normalization for the title.
    b.setTitle("Cafe\xCC\x81 Noir");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Track>{}(a), std::hash<Track>{}(b));
}

TEST(ItemRef, EncodesEachCaseUnderItsKeyWithPayloadUnderUnderscoreZero)
{
    // Each case nests three levels: the case name, then "_0", then the id under "raw".
    EXPECT_EQ(ItemRef::catalog("123").encode(),
              KeyedValue::dictionary(
                  {{"catalog", KeyedValue::dictionary({{"_0", KeyedValue::dictionary({{"raw", "123"}})}})}}));
    EXPECT_EQ(ItemRef::library("l.5").encode(),
              KeyedValue::dictionary(
                  {{"library", KeyedValue::dictionary({{"_0", KeyedValue::dictionary({{"raw", "l.5"}})}})}}));
    ItemRef local = ItemRef::local(Url::fromLocalPath("/Music/My Song.mp3"));
    // A local ref stores its URL under "relative" with the space percent-encoded.
    EXPECT_EQ(local.encode(),
              KeyedValue::dictionary(
                  {{"local", KeyedValue::dictionary(
                                 {{"_0", KeyedValue::dictionary({{"relative", "file:///Music/My%20Song.mp3"}})}})}}));
    for (const ItemRef& ref : {ItemRef::catalog("123"), ItemRef::library("l.5"), local}) {
        EXPECT_EQ(ItemRef::decode(ref.encode()), ref);
    }
    // localPath turns the percent-encoded space back into a space.
    EXPECT_EQ(local.localUrl()->localPath(), "/Music/My Song.mp3");
}

TEST(ItemRef, DecodingNeedsExactlyOneCaseKey)
{
    KeyedValue payload = KeyedValue::dictionary({{"_0", KeyedValue::dictionary({{"raw", "7"}})}});
    // A key that names no case is ignored, as long as exactly one case key is present.
    EXPECT_EQ(ItemRef::decode(KeyedValue::dictionary({{"catalog", payload}, {"other", 1}})), ItemRef::catalog("7"));

    // Two case keys or none both fail with typeMismatch and the same message.
    for (const KeyedValue& bad : {KeyedValue::dictionary({{"catalog", payload}, {"library", payload}}),
                                  KeyedValue::dictionary({{"other", payload}})}) {
        try {
            ItemRef::decode(bad);
            FAIL() << "decoded an ItemRef without exactly one case key";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
        }
    }
    KeyedValue badUrl = KeyedValue::dictionary(
        {{"local", KeyedValue::dictionary({{"_0", KeyedValue::dictionary({{"relative", ""}})}})}});
    // An empty relative URL fails to decode.
    EXPECT_THROW(ItemRef::decode(badUrl), DecodingError);
}

TEST(ArtworkRef, FillsTemplateForSquareSide)
{
    // Every {w} and {h} takes the side, so the square side fills all three places.
    EXPECT_EQ(ArtworkRef("https://x/{w}x{h}bb-{w}.jpg", {}, {}).url(600)->relative(), "https://x/600x600bb-600.jpg");
    EXPECT_EQ(ArtworkRef("https://x/a.jpg", {}, {}).url(600)->relative(), "https://x/a.jpg");
    // The side is not checked, so -5 goes into the URL as written.
    EXPECT_EQ(ArtworkRef("https://x/{w}.jpg", {}, {}).url(-5)->relative(), "https://x/-5.jpg");
    // An empty template gives no URL at all.
    EXPECT_FALSE(ArtworkRef("", {}, {}).url(600));
    // A placeholder other than {w} or {h} gives no URL.
    EXPECT_FALSE(ArtworkRef("https://x/{q}.jpg", {}, {}).url(600));
    // A colour of 0 that is present differs from no colour.
    EXPECT_NE(ArtworkRef("t", 0x000000, {}), ArtworkRef("t", {}, {}));
}

// The head of the search key is the fold of the title's characters: an ASCII title's own bytes
// unless CR LF makes two of them one, and other titles by the characters they fold to.
TEST(Track, SearchHeadCoversTheTitlesCharacters)
{
    struct Case {
        std::string title;
        std::string head;
    } cases[] = {
        {"Moon Étude", "moon etude"}, {"MOON", "moon"},     {"", ""},
        {"a\r\nB", "a\r\nb"},         {"Straße", "strass"}, {"ＭＯＯＮ", "moon"},
    };
    for (const Case& c : cases) {
        const Track track(ItemRef::catalog("1"), c.title, "Ünder", "Étude", 1);
        // searchHeadBytes marks where the folded title ends inside the key. Folding "Straße"
        // yields more bytes than the title had.
        EXPECT_EQ(track.searchKey().substr(0, track.searchHeadBytes()), c.head) << c.title;
    }
}

TEST(Track, SearchKeyFoldsAndFollowsEdits)
{
    Track track = sampleTrack();
    // The key joins folded title, artist and album with single spaces: accents are dropped,
    // letters lower-cased and full-width letters narrowed.
    EXPECT_EQ(track.searchKey(), "cafe noir moon etude");
    track.setArtist("Ünder");
    EXPECT_EQ(track.searchKey(), "cafe noir under etude");
    Track other = sampleTrack();
    other.setDateAdded(10.0);
    // dateAdded counts toward equality.
    EXPECT_NE(sampleTrack(), other);
    // A setter may be given a text of the track itself.
    track.setAlbum(track.title());
    // Passing the track's own title is read before the album is replaced, so the text survives
    // intact.
    EXPECT_EQ(track.album(), "Café Noir");
    EXPECT_EQ(track.searchKey(), "cafe noir under cafe noir");
}

// Copies share their fields until one is edited; an edit must never show through another copy.
TEST(Track, EditingACopyLeavesTheOriginalAlone)
{
    // There is one edit per setter, so each shared field is checked on its own.
    const std::vector<std::function<void(Track&)>> edits = {
        [](Track& t) { t.setTitle("Other"); },
        [](Track& t) { t.setArtist("Other"); },
        [](Track& t) { t.setAlbum("Other"); },
        [](Track& t) { t.setDuration(1); },
        [](Track& t) { t.setArtwork(ArtworkRef("https://a/{w}", {}, {})); },
        [](Track& t) { t.setTrackNumber(3); },
        [](Track& t) { t.setDateAdded(5.0); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const Track original = sampleTrack();
        Track copy = original;
        EXPECT_EQ(copy, original);
        edits[i](copy);
        EXPECT_NE(copy, original) << "edit " << i;
        EXPECT_EQ(original, sampleTrack()) << "edit " << i;
        // The original's search key is also left alone, not just its fields.
        EXPECT_EQ(original.searchKey(), "cafe noir moon etude") << "edit " << i;
    }

    Track copy = sampleTrack();
    Track edited = copy;
    edited.setTitle("Blue");
    // The edited copy rebuilds its key while the source keeps the old one.
    EXPECT_EQ(edited.searchKey(), "blue moon etude");
    EXPECT_EQ(copy.searchKey(), "cafe noir moon etude");
}

TEST(Track, EncodesOnlyPresentOptionalsAndRoundTrips)
{
    Track plain = sampleTrack();
    KeyedValue encoded = plain.encode();
    // Absent artwork, track number and date are left out, not written as null, and the remaining
    // keys keep a fixed order.
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"ref", "title", "artist", "album", "duration"}));
    Track decoded = Track::decode(encoded);
    EXPECT_EQ(decoded, plain);
    EXPECT_FALSE(decoded.artwork());
    EXPECT_FALSE(decoded.trackNumber());
    EXPECT_FALSE(decoded.dateAdded());
    EXPECT_EQ(decoded.searchKey(), plain.searchKey());

    Track full(ItemRef::library("i.1"), "T", "A", "B", 3, ArtworkRef("https://a/{w}", 0xFF0000, 0x00FF00), 4, -12.5);
    EXPECT_EQ(keysOf(full.encode()), (std::vector<std::string>{"ref", "title", "artist", "album", "duration", "artwork",
                                                               "trackNumber", "dateAdded"}));
    // dateAdded is written as a date value, and a negative time is kept as it is.
    EXPECT_EQ(full.encode().at("dateAdded"), KeyedValue::date(-12.5));
    EXPECT_EQ(Track::decode(full.encode()), full);
}

// Read in place from a file, a track is the one read from the tree: its texts in NFC, whether the
// file holds them in ASCII or UTF-16, normalized or not.
TEST(Track, DecodesInPlaceAsFromTheTree)
{
    KeyedValue::Dictionary members = Track(ItemRef::catalog("1"), "Plain", "Ünder", "x", 3).encode().asDictionary();
    // Index 1 is the title, given here in decomposed form.
    members[1].second = "Cafe\u0301";
    const KeyedValue encoded(members);
    // The record is written to a binary plist and read back in place from its bytes.
    const std::vector<std::uint8_t> bytes = BinaryPlist::write(encoded);
    const BinaryPlist::Document document(bytes);
    const Track inPlace = Track::decode(document.root());
    EXPECT_EQ(inPlace, Track::decode(encoded));
    // The in-place title comes out composed, as decoding the tree would give it.
    EXPECT_EQ(inPlace.title(), "Café");
    EXPECT_EQ(inPlace.artist(), "Ünder");
    EXPECT_EQ(inPlace.searchKey(), "cafe under x");
}

TEST(Track, DecodingFailsOnMissingOrMistypedRequiredKeys)
{
    KeyedValue encoded = sampleTrack().encode();
    KeyedValue::Dictionary withoutDuration = encoded.asDictionary();
    // The last key is duration, so dropping it leaves a required key missing.
    withoutDuration.pop_back();
    EXPECT_THROW(Track::decode(KeyedValue(withoutDuration)), DecodingError);

    KeyedValue::Dictionary mistyped = encoded.asDictionary();
    // A number where the title text belongs fails.
    mistyped[1].second = 5;
    EXPECT_THROW(Track::decode(KeyedValue(mistyped)), DecodingError);

    KeyedValue withExtra = encoded;
    // An extra key is ignored, so the track still equals the sample.
    withExtra.set("searchKey", "ignored");
    EXPECT_EQ(Track::decode(withExtra), sampleTrack());
    // A value that is not a dictionary fails.
    EXPECT_THROW(Track::decode(KeyedValue("not a record")), DecodingError);
}

TEST(Collection, RoundTripsAndRejectsUnknownKind)
{
    Collection playlist = samplePlaylist();
    KeyedValue encoded = playlist.encode();
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"ref", "kind", "title", "subtitle", "artwork", "isEditable"}));
    // The kind is written as its name.
    EXPECT_EQ(encoded.at("kind"), KeyedValue("playlist"));
    EXPECT_EQ(Collection::decode(encoded), playlist);

    KeyedValue::Dictionary badKind = encoded.asDictionary();
    // A kind name outside the known kinds fails to decode.
    badKind[1].second = "podcast";
    EXPECT_THROW(Collection::decode(KeyedValue(badKind)), DecodingError);
}

TEST(Library, EmptinessIgnoresArtistsAndRecordsRoundTrip)
{
    Library library;
    EXPECT_TRUE(library.isEmpty());
    library.artists.push_back(Collection(ItemRef::library("a"), ItemKind::artist, "A", ""));
    // Artists alone leave the library empty, while a playlist does not.
    EXPECT_TRUE(library.isEmpty());
    library.playlists.push_back(samplePlaylist());
    EXPECT_FALSE(library.isEmpty());
    library.songs.push_back(sampleTrack());
    EXPECT_EQ(Library::decode(library.encode()), library);

    Home home{{samplePlaylist()}, {}};
    EXPECT_EQ(Home::decode(home.encode()), home);
    // A Home holding only recentlyPlayed lacks its second required list and fails to decode.
    EXPECT_THROW(Home::decode(KeyedValue::dictionary({{"recentlyPlayed", KeyedValue::Array{}}})), DecodingError);
}
