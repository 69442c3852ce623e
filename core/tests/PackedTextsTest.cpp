#include "core/PackedTexts.h"
#include "core/RecordArena.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qf {
namespace {

// Where a record's texts take their bytes: from the arena while one is installed, unless they are
// so long that one record would claim half a block or more; never anything for no bytes.
TEST(PackedTexts, TakeTheArenaOnlyForTextsOfUpToHalfABlock)
{
    struct Case {
        std::size_t size;
        bool arenaInstalled;
        bool inArena;
    };
    const Case cases[] = {
        {0, true, false},
        {1, true, true},
        {RecordArena::blockSize / 2, true, true},
        {RecordArena::blockSize / 2 + 1, true, false},
        {RecordArena::blockSize, true, false},
        {1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, arena " << c.arenaInstalled);
        const RecordArena::Scope scope(c.arenaInstalled);
        bool inArena = !c.inArena;
        char* data = packedTexts::allocate(c.size, inArena);
        EXPECT_EQ(inArena, c.inArena);
        EXPECT_EQ(data == nullptr, c.size == 0);
        if (data != nullptr) {
            // Every byte asked for is there to write.
            data[0] = 'a';
            data[c.size - 1] = 'z';
        }
        packedTexts::release(data, inArena);
    }
}

// The texts' ends are kept in 32 bits: a record whose texts add up to more is refused before
// anything is taken for it.
TEST(PackedTexts, TextsPastFourGiBAreRefused)
{
    const RecordArena::Scope scope(true);
    bool inArena = true;
    const std::size_t tooLong = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    EXPECT_THROW(packedTexts::allocate(tooLong, inArena), std::length_error);
}

// Each text comes back as it went in, empty ones among them, from the arena and from the heap; a
// copy made once the arena is gone holds its own bytes.
TEST(PackedTexts, EachTextComesBackAsItWentIn)
{
    const std::array<std::string_view, 4> texts = {"", "Title", "", "Artist and more"};
    const std::string longText(RecordArena::blockSize / 2 + 1, 'x');
    std::optional<PackedTexts<4>> inArena;
    std::optional<PackedTexts<4>> tooLong;
    {
        const RecordArena::Scope scope(true);
        inArena.emplace(texts);
        tooLong.emplace(std::array<std::string_view, 4>{"a", longText, "", "b"});
    }
    const PackedTexts<4> copy = *inArena;
    inArena.reset();
    for (std::size_t index = 0; index < texts.size(); ++index) {
        EXPECT_EQ(copy[index], texts[index]) << index;
    }
    EXPECT_EQ((*tooLong)[0], "a");
    EXPECT_EQ((*tooLong)[1], longText);
    EXPECT_EQ((*tooLong)[2], "");
    EXPECT_EQ((*tooLong)[3], "b");
    EXPECT_EQ(copy, PackedTexts<4>(texts));
    EXPECT_NE(copy, PackedTexts<4>({"", "Title", "Artist and more", ""}));
}

} // namespace
} // namespace qf
