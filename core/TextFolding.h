#pragma once

#include <string>
#include <string_view>

namespace qf {

// Locale-independent folding for matching: case-folded, diacritics removed, full- and half-width
// forms mapped to their ordinary forms. The result is in NFC. Spaces, punctuation and digits stay.
struct TextFolding {
    static std::string fold(std::string_view text);
    // Appends the fold of text. Pieces split before an ASCII character fold alike apart or joined,
    // so fold(a + " " + b) is appendFold of a, a space, then appendFold of b.
    static void appendFold(std::string& out, std::string_view text);
};

} // namespace qf
