#include "core/Unicode.h"

#include <gtest/gtest.h>

using namespace qf;

TEST(Unicode, NfcKeepsNormalizedTextAndRepairsTheRest)
{
    struct Case {
        std::string text;
        std::string nfc;
    } cases[] = {
        {"Ünïcode ＭＯＯＮ カタカナ", "Ünïcode ＭＯＯＮ カタカナ"},
        {"Cafe\xCC\x81", "Caf\xC3\xA9"},
        {"\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},               // Hangul jamo compose into one syllable
        {"a\xFF", "a\xEF\xBF\xBD"},                                 // malformed byte
        {"\xED\xA0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"}, // an encoded surrogate is malformed too
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                   // overlong form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unicode::nfc(c.text), c.nfc) << c.text;
    }
}

TEST(Unicode, CountsUserPerceivedCharacters)
{
    struct Case {
        std::string text;
        std::size_t count;
        std::size_t firstTwoBytes; // byte length of the first two characters
    } cases[] = {
        {"Ünïcode", 7, 3},
        {"日本語", 3, 6},
        {"e\xCC\x81x", 2, 4},                                                        // e + combining acute
        {"ab\xCC\x81", 2, 4},                                                        // a mark after the prefix joins it
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xC3\xA9", 2, 13},             // emoji joined by ZWJ, then é
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2, 16}, // two flags
        {"\xE1\x84\x80\xE1\x85\xA1\xC3\xA9", 2, 8},                                  // jamo pair, then é
        {"\xC3\xA9\r\nb", 3, 4},                                                     // CR LF is one character
        {"\xC3\xA9", 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unicode::graphemeCount(c.text), c.count) << c.text;
        EXPECT_EQ(Unicode::graphemePrefixBytes(c.text, 2), c.firstTwoBytes) << c.text;
        EXPECT_EQ(Unicode::graphemePrefixBytes(c.text, 0), 0u) << c.text;
    }
}

TEST(Unicode, ConvertsBetweenUtf8AndBigEndianUtf16)
{
    struct Case {
        std::string text;
        std::vector<std::uint8_t> utf16;
    } cases[] = {
        {"A\xC3\xA9", {0x00, 'A', 0x00, 0xE9}},
        {"\xE6\x97\xA5", {0x65, 0xE5}},
        {"\xF0\x9F\x8E\xB5!", {0xD8, 0x3C, 0xDF, 0xB5, 0x00, '!'}}, // a surrogate pair
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> units{0x12};
        EXPECT_TRUE(Unicode::toUtf16BigEndian(c.text, units));
        EXPECT_EQ(units, c.utf16) << c.text;
        std::string text = "x";
        EXPECT_TRUE(Unicode::appendUtf16BigEndian(c.utf16, text));
        EXPECT_EQ(text, "x" + c.text);
    }
    std::vector<std::uint8_t> units;
    EXPECT_FALSE(Unicode::toUtf16BigEndian("\xED\xA0\x80", units)); // an encoded surrogate
    EXPECT_FALSE(Unicode::toUtf16BigEndian("\xC0\xAF", units));     // an overlong form
    std::string text;
    EXPECT_FALSE(Unicode::appendUtf16BigEndian(std::vector<std::uint8_t>{0xDF, 0xB5, 0x00, 'A'}, text));
    EXPECT_FALSE(Unicode::appendUtf16BigEndian(std::vector<std::uint8_t>{0x00, 'A', 0xD8, 0x3C}, text));
    EXPECT_EQ(text, "A");
}
