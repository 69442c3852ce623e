/*
 * Trims by walking UTF-8 code points inward from each end with ICU's macros, returning a view into
 * the caller's text. Case-insensitive comparison goes through UTF-16 strings with full case
 * folding.
 */
#include "core/QueryText.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace qf {

namespace {

bool isLineSpace(UChar32 c)
{
    // Tab is a control character, not a space separator, so it is tested apart; line breaks are
    // neither and so survive trimming.
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

} // namespace

std::string_view QueryText::trimmed(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!isLineSpace(c)) {
            break;
        }
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        // Passing begin as the start bound keeps the backward walk from crossing the leading trim;
        // all-space text yields an empty view.
        U8_PREV(bytes, begin, previous, c);
        if (!isLineSpace(c)) {
            break;
        }
        end = previous;
    }
    // The view points into the caller's buffer and lives only as long as that text.
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool QueryText::equalIgnoringCase(std::string_view a, std::string_view b)
{
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

} // namespace qf
