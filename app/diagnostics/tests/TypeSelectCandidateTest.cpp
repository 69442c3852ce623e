#include "app/diagnostics/TypeSelectCandidate.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

std::vector<Collection> albums(const std::vector<std::string>& titles)
{
    std::vector<Collection> albums;
    for (std::size_t index = 0; index < titles.size(); ++index) {
        albums.emplace_back(ItemRef::library("l." + std::to_string(index)), ItemKind::album, titles[index], "Artist",
                            std::nullopt);
    }
    return albums;
}

TEST(TypeSelectCandidate, PicksTheFirstAlbumOfTheSecondHalfThatTypingLandsOn)
{
    struct Case {
        std::vector<std::string> titles;
        std::optional<std::string> picked;
        QString prefix;
    };
    const std::vector<Case> cases{
        // "alph" lands on the earlier "Alpha One" first.
        {{"Alpha One", "Beta", "alpha two", "Gamma Ray"}, "Gamma Ray", "Gamm"},
        // Diacritics are ignored: "Élan Vital" lands on the earlier "Elan".
        {{"Elan", "Other", "Élan Vital", "Quiet Storm"}, std::nullopt, {}},
        {{"Elan", "Élan Vital"}, std::nullopt, {}},
        {{"Zebra", "Élan Vital"}, "Élan Vital", "Élan"},
        // A space is neither a letter nor a number; titles under four characters do not qualify.
        {{"One", "4 Seasons", "Abc"}, std::nullopt, {}},
        {{"1999 Live"}, "1999 Live", "1999"},
        {{"quartz"}, std::nullopt, {}},
        {{}, std::nullopt, {}},
    };
    for (const Case& testCase : cases) {
        const std::optional<TypeSelectCandidate> candidate = TypeSelectCandidate::pick(albums(testCase.titles));
        ASSERT_EQ(candidate.has_value(), testCase.picked.has_value()) << ::testing::PrintToString(testCase.titles);
        if (candidate) {
            EXPECT_EQ(candidate->album.title(), *testCase.picked);
            EXPECT_EQ(candidate->prefix, testCase.prefix);
        }
    }
}

// Return must open the album typed: another album, even of the same title, fails the check.
TEST(TypeSelectCandidate, IsOpenOnlyInThatAlbumsRoute)
{
    const std::vector<Collection> library = albums({"Gamma Ray", "Gamma Ray", "Zebra"});
    const TypeSelectCandidate candidate{library[0], "Gamm"};
    struct Case {
        const char* route;
        Route shown;
        bool open;
    };
    const std::vector<Case> cases{
        {"the album", Route::Collection{library[0]}, true},
        {"another album of the same title", Route::Collection{library[1]}, false},
        {"another album", Route::Collection{library[2]}, false},
        {"the albums tab", Route::Library{LibraryTab::albums}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(candidate.isOpenIn(c.shown), c.open) << c.route;
    }
}

} // namespace
} // namespace qf
