#pragma once

#include <string>
#include <string_view>

namespace qf {

// Text rules of the search field's catalog side.
struct QueryText {
    // Without the white space that separates words on a line (tab and every Unicode space
    // separator) at both ends; line breaks stay.
    static std::string_view trimmed(std::string_view text);
    // Full Unicode case folding, no locale.
    static bool equalIgnoringCase(std::string_view a, std::string_view b);
};

} // namespace qf
