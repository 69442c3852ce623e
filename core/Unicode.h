#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    // The text in UTF-16 with big-endian units, as files store it, in `out`, replacing what it held.
    // False when the text is not valid UTF-8 (as isValidUtf8 judges it); `out` is then unspecified.
    static bool toUtf16BigEndian(std::string_view text, std::vector<std::uint8_t>& out);
    // UTF-16 with big-endian units appended to `out` as UTF-8, each surrogate pair as one code point.
    // False at an unpaired surrogate; `out` then holds the text before it.
    static bool appendUtf16BigEndian(std::span<const std::uint8_t> units, std::string& out);
    // Number of user-perceived characters (extended grapheme clusters).
    static std::size_t graphemeCount(std::string_view text);
    // Byte length of the first `count` grapheme clusters of text (the whole text when it has fewer).
    static std::size_t graphemePrefixBytes(std::string_view text, std::size_t count);
};

} // namespace qf
