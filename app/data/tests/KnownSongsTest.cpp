#include "app/data/KnownSongs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf {
namespace {

Track song(int number)
{
    return Track(ItemRef::library("i." + std::to_string(number)), "Song " + std::to_string(number), "Artist", "Album",
                 200);
}

// Three songs, each held on its own: equal to another list's, but never the same tracks.
std::shared_ptr<const std::vector<Track>> songs()
{
    return std::make_shared<const std::vector<Track>>(std::vector<Track>{song(1), song(2), song(3)});
}

// Songs ordered by a reuse are kept only while no other songs were set since that reuse took them:
// songs set empty meanwhile are let go, and newer songs already ordered are not replaced by older.
TEST(KnownSongs, SongsOrderedWhileOthersWereSetAreNotKept)
{
    enum class Between { nothing, setEmpty, setNewerAndReused };
    enum class Handed { older, newer, asked };
    struct Case {
        Between between;
        Handed handed;
    };
    const Case cases[] = {
        {Between::nothing, Handed::older},
        {Between::setEmpty, Handed::asked},
        {Between::setNewerAndReused, Handed::newer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.between));
        KnownSongs known;
        const auto older = songs();
        const auto newer = songs();
        known.set(older);
        KnownSongs::Taken taken = known.takeUnordered();
        ASSERT_EQ(taken.songs, older);
        if (c.between == Between::setEmpty) {
            known.set(nullptr);
        } else if (c.between == Between::setNewerAndReused) {
            known.set(newer);
            known.reuse(song(3));
        }
        known.keepOrdered(std::move(taken));

        const Track asked = song(2);
        const Track handed = known.reuse(asked);
        EXPECT_EQ(handed, asked);
        const Track& expected = c.handed == Handed::older   ? (*older)[1]
                                : c.handed == Handed::newer ? (*newer)[1]
                                                            : asked;
        EXPECT_EQ(handed.title().data(), expected.title().data());
    }
}

} // namespace
} // namespace qf
