#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qf {

// Unicode helpers over UTF-8 text. Record texts are kept in NFC so that canonically equivalent texts
// compare and hash alike byte for byte.
struct Unicode {
    static std::string nfc(std::string_view text);
    // The same, keeping the text itself when it is already in NFC.
    static std::string nfc(std::string&& text);
    // The text itself when it is already in NFC, else its NFC form made in `scratch`.
    static std::string_view nfc(std::string_view text, std::string& scratch);
    static bool isAscii(std::string_view text);
    // False for malformed sequences, overlong forms, surrogates and code points past U+10FFFF.
    static bool isValidUtf8(std::string_view text);
    // Number of user-perceived characters (extended grapheme clusters).
    static std::size_t graphemeCount(std::string_view text);
    // Byte length of the first `count` grapheme clusters of text (the whole text when it has fewer).
    static std::size_t graphemePrefixBytes(std::string_view text, std::size_t count);
};

} // namespace qf
