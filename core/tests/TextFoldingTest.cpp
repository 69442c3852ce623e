#include "core/TextFolding.h"

#include <gtest/gtest.h>

using namespace qf;

// ASCII folds eight characters at a time: every character, in every position of a word and across
// the words' edges, folds as it would alone; only 'A' to 'Z' change.
TEST(TextFolding, FoldsEveryAsciiCharacterAsItWouldAlone)
{
    std::string ascii;
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        for (int c = 0; c < 0x80; ++c) {
            ascii.push_back(static_cast<char>(c));
            expected.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
        }
        ascii.push_back('Z'); // shifts the next round by one byte against the words
        expected.push_back('z');
    }
    for (std::size_t start = 0; start < 9; ++start) {
        EXPECT_EQ(TextFolding::fold(std::string_view(ascii).substr(start)), expected.substr(start)) << start;
    }
    EXPECT_EQ(TextFolding::fold("Ab Ça ZEBRA"), "ab ca zebra");
}
