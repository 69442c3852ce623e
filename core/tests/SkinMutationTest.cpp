/*
 * Fuzzes the skin reader with damaged archives. A small valid archive is built once, then each
 * iteration copies it, sometimes truncates the copy at a random point, and XORs one to eight
 * random bytes before passing it to the Skin constructor with the fake image decoder. Each attempt
 * must either throw Skin::Failure or yield a skin that holds the main sheet. Across all attempts
 * at least one must parse.
 */
#include "core/Skin.h"
#include "core/tests/FakeSkinImageDecoder.h"
#include "core/tests/TestZip.h"

#include <random>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::Bytes;
using test::bytesOf;

// Damaged archives of every kind must fail cleanly or parse; never crash, hang or read out of bounds.
TEST(SkinMutationTest, DamagedArchivesNeverCrash)
{
    const test::FakeSkinImageDecoder decoder;
    const Bytes valid =
        test::TestZip()
            .deflated("Skin/main.bmp", test::FakeSkinImageDecoder::image('m', 275, 116))
            .stored("Skin/numbers.bmp", test::FakeSkinImageDecoder::image('n', 99, 13))
            .deflated("Skin/viscolor.txt", bytesOf("0,0,0\n24,33,41\n239,49,16\n"))
            .deflated("Skin/region.txt", bytesOf("[Normal]\nNumPoints=4,3\nPointList=0,0 275,0 275,14 0,14 0,14 "
                                                 "275,14 0,116\n"))
            .bytes();
    ASSERT_NO_THROW(Skin("valid", valid, decoder));

    // A fixed seed makes the two thousand mutations the same on every run, so any failure
    // reproduces exactly.
    std::mt19937 random(20261214);
    int parsed = 0;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        Bytes bytes = valid;
        std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
        // Every fifth iteration also truncates the copy, possibly to zero bytes; the flip loop
        // then does nothing.
        if (iteration % 5 == 0) {
            bytes.resize(position(random));
        }
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips && !bytes.empty(); ++i) {
            // XOR with a value from 1 to 255 always changes the chosen byte. The modulo keeps the
            // index inside a truncated buffer, since position draws over the full original length.
            bytes[position(random) % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
        try {
            const Skin skin("mutated", bytes, decoder);
            EXPECT_TRUE(skin.has(Skin::Sheet::main));
            ++parsed;
        } catch (const Skin::Failure&) {
        }
    }
    // Keeps the test from passing vacuously if the reader rejected every input.
    EXPECT_GT(parsed, 0);
}

} // namespace
} // namespace qf
