/*
 * Tests BenchPicks. Typed queries grow one user-perceived character at a time, up to six. Search
 * titles are the first forty songs. streamable drops local files and caps the count while keeping
 * library order.
 */
#include "app/diagnostics/BenchPicks.h"
#include "app/store/tests/StoreFakes.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

std::vector<Track> songs(int count, bool local = false)
{
    std::vector<Track> made;
    for (int index = 0; index < count; ++index) {
        made.push_back(test::song(std::to_string(index), local));
    }
    return made;
}

TEST(BenchPicks, TypedQueriesGrowByUserPerceivedCharactersUpToSix)
{
    // "Sky" gives three queries, while "Falling Through" stops at six, with "Fallin".
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"", {}},
        {"Sky", {"S", "Sk", "Sky"}},
        {"Falling Through", {"F", "Fa", "Fal", "Fall", "Falli", "Fallin"}},
        // "e" with a combining acute accent is one character, and so is a flag of two code points.
        {"Cafe\u0301 \U0001F1EB\U0001F1F7",
         {"C", "Ca", "Caf", "Cafe\u0301", "Cafe\u0301 ", "Cafe\u0301 \U0001F1EB\U0001F1F7"}},
    };
    for (const auto& [title, queries] : cases) {
        EXPECT_EQ(BenchPicks::typedQueries(title), queries) << title;
    }
}

TEST(BenchPicks, SearchTitlesAreTheFirstFortySongs)
{
    // With fewer than forty songs, all of them are returned.
    EXPECT_EQ(BenchPicks::searchTitles(songs(25)).size(), 25u);
    const std::vector<std::string> titles = BenchPicks::searchTitles(songs(100));
    ASSERT_EQ(titles.size(), 40u);
    EXPECT_EQ(titles.front(), "Song 0");
    EXPECT_EQ(titles.back(), "Song 39");
    EXPECT_TRUE(BenchPicks::searchTitles({}).empty());
}

TEST(BenchPicks, StreamableSkipsLocalFilesAndKeepsLibraryOrder)
{
    std::vector<Track> library = songs(3, true);
    const std::vector<Track> streamed = songs(30);
    // The library reads local, Song 0 to Song 29, local, local; the cap of twenty keeps Song 0 to
    // Song 19.
    library.insert(library.begin() + 1, streamed.begin(), streamed.end());
    const std::vector<Track> picked = BenchPicks::streamable(library, BenchPicks::controlsSongLimit);
    ASSERT_EQ(picked.size(), 20u);
    EXPECT_EQ(picked.front().title(), "Song 0");
    EXPECT_EQ(picked.back().title(), "Song 19");
    // A library of only local files gives nothing, whatever the limit.
    EXPECT_TRUE(BenchPicks::streamable(songs(5, true), 20).empty());
}

} // namespace
} // namespace qf
