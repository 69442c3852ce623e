#pragma once

#include <string>
#include <string_view>

namespace qf {

// Locale-independent folding for matching: case-folded, diacritics removed, full- and half-width
// forms mapped to their ordinary forms. The result is in NFC. Spaces, punctuation and digits stay.
struct TextFolding {
    static std::string fold(std::string_view text);
};

} // namespace qf
