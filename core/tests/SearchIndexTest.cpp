/*
 * Tests SearchIndex. fold normalises text for matching, words splits a query, match ranks tracks
 * by tier and caps how many it returns, and matchCollections filters collections. Folding
 * lowercases, strips diacritics and maps full- and half-width forms to their usual ones, while
 * spaces and other white space stay as they are. Ranking is shown by small witness tracks placed
 * around the track under study.
 */
#include "core/SearchIndex.h"

#include <gtest/gtest.h>

using namespace qf;

namespace {

// Library tracks with a fixed duration, so idsOf can read back which library id each result came
// from.
Track song(const std::string& id, const std::string& title, const std::string& artist = "",
           const std::string& album = "")
{
    return Track(ItemRef::library(id), title, artist, album, 100);
}

std::vector<std::string> idsOf(const std::vector<Track>& tracks)
{
    std::vector<std::string> ids;
    for (const Track& track : tracks) {
        // libraryID is always present here, because song builds only library refs.
        ids.push_back(track.ref().libraryID()->raw());
    }
    return ids;
}

} // namespace

TEST(SearchIndex, FoldsCaseDiacriticsAndWidthOnly)
{
    struct Case {
        std::string text;
        std::string folded;
    } cases[] = {
        {"Café Noir ＭＯＯＮ Étude", "cafe noir moon etude"},
        {"Cafe\xCC\x81", "cafe"}, // decomposed accent
        {"ÀÉÎÕÜ ñ ç", "aeiou n c"},
        {"  Ａ１!  ", "  a1!  "}, // full-width letters and digits; spaces kept
        {"ｶﾀｶﾅ", "カタカナ"},     // half-width katakana
        {"Straße", "strasse"},
        {"ｘ\xCC\x81y o\xCC\x88\xCC\xA3k Ω\xCD\x85", "xy ok ωι"}, // ypogegrammeni case-folds to iota
        {"서울 ＳＥＯＵＬ", "서울 seoul"},
        {"tab\there\xC2\xA0nbsp", "tab\there\xC2\xA0nbsp"}, // other white space untouched
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchIndex::fold(c.text), c.folded) << c.text;
    }
    // words folds the text and splits it on plain spaces only. Runs of spaces give no empty words,
    // and a tab stays inside a word.
    EXPECT_EQ(SearchIndex::words("  mõon   BL "), (std::vector<std::string>{"moon", "bl"}));
    EXPECT_EQ(SearchIndex::words("a\tb"), (std::vector<std::string>{"a\tb"}));
}

TEST(SearchIndex, LeadWordDecidesTheTier)
{
    std::vector<Track> tracks = {song("1", "Blue", "Moon")};
    // Witnesses around Blue/Moon ("1") show its tier: t1 ranks first, t2 second, t3 third.
    std::vector<Track> ranked = {song("t3", "Zzz", "Blue"), song("1", "Blue", "Moon"), song("t2", "A blue", "x"),
                                 song("t1", "Lullaby"), song("m1", "Moonrise")};
    EXPECT_EQ(idsOf(SearchIndex::match("bl", ranked, 50)), (std::vector<std::string>{"1", "t2", "t3"}));
    // "lu" lies inside "Blue" but not at its start, so Blue/Moon falls behind Lullaby yet stays
    // ahead of the artist-only match. Within a tier, input order is kept.
    EXPECT_EQ(idsOf(SearchIndex::match("lu", ranked, 50)), (std::vector<std::string>{"t1", "1", "t2", "t3"}));
    EXPECT_EQ(idsOf(SearchIndex::match("moon", ranked, 50)), (std::vector<std::string>{"m1", "1"}));
    EXPECT_EQ(idsOf(SearchIndex::match("moon bl", {song("a", "Moonlight"), song("1", "Blue", "Moon")}, 50)),
              (std::vector<std::string>{"1"}));
    // Only the lead word ranks: "moon bl" puts Blue/Moon in tier 3, behind a tier-1 "Moon Blue".
    EXPECT_EQ(idsOf(SearchIndex::match("moon bl", {song("1", "Blue", "Moon"), song("2", "Moon Blue")}, 50)),
              (std::vector<std::string>{"2", "1"}));
    // The query folds the same way as the stored text, so "MOON" and "mõon" give the same results.
    EXPECT_EQ(idsOf(SearchIndex::match("MOON", tracks, 50)), idsOf(SearchIndex::match("mõon", tracks, 50)));
    EXPECT_EQ(idsOf(SearchIndex::match("blue moon", {song("x", "Blue", "", "Moon"), song("y", "Blue")}, 50)),
              (std::vector<std::string>{"x"}));
}

TEST(SearchIndex, HeadUsesTitleCharacterCount)
{
    // "Straße" has 6 characters but folds to 7: the head is "strass", so "strasse" is not in the head.
    std::vector<Track> tracks = {song("a", "Straße", "Eve"), song("b", "Strasse x")};
    // Straße still matches, but only after the title that begins with "strasse".
    EXPECT_EQ(idsOf(SearchIndex::match("strasse", tracks, 50)), (std::vector<std::string>{"b", "a"}));
    // A title with combining marks counts user-perceived characters, not code points.
    std::vector<Track> marked = {song("a", "Me\xCC\x81lo", "Lo"), song("b", "Melo")};
    // The marked title still ranks ahead of "Melo", as input order gives when both share the top
    // tier.
    EXPECT_EQ(idsOf(SearchIndex::match("melo", marked, 50)), (std::vector<std::string>{"a", "b"}));
}

// Sixty titles start with "Go" (indexes with i % 5 below 3), and forty match only by artist. Three
// titles per block of five make 48 below index 80, so the 50th tier-one track is "Go 81", and the
// limit is filled without any artist match.
TEST(SearchIndex, LimitsTiersAndStopsOnceTierOneIsFull)
{
    std::vector<Track> tracks;
    for (int i = 0; i < 100; ++i) {
        tracks.push_back(i % 5 < 3 ? song(std::to_string(i), "Go " + std::to_string(i))
                                   : song(std::to_string(i), "x", "go"));
    }
    std::vector<Track> result = SearchIndex::match("go", tracks, 50);
    ASSERT_EQ(result.size(), 50u);
    for (const Track& track : result) {
        EXPECT_EQ(track.title().substr(0, 2), "Go");
    }
    EXPECT_EQ(result.back().title(), "Go 81");

    std::vector<Track> mixed = {song("t1", "Go")};
    for (int i = 0; i < 100; ++i) {
        mixed.push_back(song("n" + std::to_string(i), "x", "go"));
    }
    mixed.push_back(song("t2", "Gone"));
    // "Gone", added last, still jumps ahead of the hundred artist-only matches. Those then fill
    // the remaining 48 places, n0 through n47.
    std::vector<std::string> ids = idsOf(SearchIndex::match("go", mixed, 50));
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids[0], "t1");
    EXPECT_EQ(ids[1], "t2");
    EXPECT_EQ(ids[2], "n0");
    EXPECT_EQ(ids[49], "n47");

    // A limit of 0, an empty query or a query of spaces all give no results.
    EXPECT_TRUE(SearchIndex::match("go", mixed, 0).empty());
    EXPECT_TRUE(SearchIndex::match("", mixed, 50).empty());
    EXPECT_TRUE(SearchIndex::match("   ", mixed, 50).empty());
}

TEST(SearchIndex, CollectionsMatchTitleAndSubtitleInInputOrder)
{
    std::vector<Collection> collections = {
        Collection(ItemRef::library("1"), ItemKind::album, "Rain", "Alive at Wembley"),
        Collection(ItemRef::library("2"), ItemKind::album, "Live Forever", "Oasis"),
        Collection(ItemRef::library("3"), ItemKind::playlist, "Quiet", "Me"),
        Collection(ItemRef::library("4"), ItemKind::artist, "LÍVE", ""),
    };
    auto titles = [](const std::vector<Collection>& found) {
        std::vector<std::string> result;
        for (const Collection& c : found) {
            result.push_back(c.title());
        }
        return result;
    };
    // Collections are not tiered: "Rain" matches through its subtitle "Alive at Wembley" and keeps
    // its place ahead of "Live Forever". The limit of 2 cuts the list in input order.
    EXPECT_EQ(titles(SearchIndex::matchCollections("live", collections, 24)),
              (std::vector<std::string>{"Rain", "Live Forever", "LÍVE"}));
    EXPECT_EQ(titles(SearchIndex::matchCollections("live", collections, 2)),
              (std::vector<std::string>{"Rain", "Live Forever"}));
    EXPECT_EQ(titles(SearchIndex::matchCollections("rain wemb", collections, 24)), (std::vector<std::string>{"Rain"}));
    EXPECT_TRUE(SearchIndex::matchCollections(" ", collections, 24).empty());
}
