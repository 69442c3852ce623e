// The skin's text files, the visualizer colours of viscolor.txt and the window shape of region.txt,
// read leniently: what cannot be read is passed over and the defaults stay.
#include "core/Skin.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qf {

namespace {

// Walks the UTF-16 text by code point, stepping one or two units, so a surrogate pair becomes a
// single scalar.
std::u32string scalarsOf(const icu::UnicodeString& text)
{
    std::u32string result;
    result.reserve(static_cast<std::size_t>(text.length()));
    for (std::int32_t i = 0; i < text.length();) {
        const UChar32 scalar = text.char32At(i);
        i += U16_LENGTH(scalar);
        result.push_back(static_cast<char32_t>(scalar));
    }
    return result;
}

// UTF-8 with invalid sequences replaced by U+FFFD, byte-order marks removed wherever they stand.
std::u32string decodeText(std::string_view bytes)
{
    // Anything past the 32-bit length that ICU accepts is cut off and ignored.
    auto text = scalarsOf(icu::UnicodeString::fromUTF8(icu::StringPiece(
        bytes.data(),
        static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max())))));
    std::erase(text, U'\uFEFF');
    return text;
}

// Lower-cases with ICU's root locale, so the result does not depend on the user's language.
std::u32string lowered(std::u32string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                 static_cast<std::int32_t>(text.size()));
    return scalarsOf(unicode.toLower(icu::Locale::getRoot()));
}

bool isNewline(char32_t c)
{
    // CR is a separator of its own, so CRLF leaves an empty piece, which split drops.
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Empty pieces are dropped, so runs of separators collapse: "a,,b" gives "a" and "b", and a text
// made only of separators gives nothing.
std::vector<std::u32string_view> split(std::u32string_view text, bool (*isSeparator)(char32_t))
{
    std::vector<std::u32string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start) {
                pieces.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return pieces;
}

// Removes only spaces and tabs.
std::u32string_view trimmed(std::u32string_view text)
{
    const auto isBlank = [](char32_t c) { return c == U' ' || c == U'\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Uses ICU's general categories, so digits from other scripts and number forms count too.
bool isNumeric(char32_t c)
{
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The run of ASCII digits at the start, clamped to a colour channel; 0 when there is none or it
// overflows.
std::uint8_t channel(std::u32string_view piece)
{
    std::int64_t value = 0;
    for (const char32_t c : piece) {
        if (!isAsciiDigit(c)) {
            break;
        }
        // Checked before multiplying, so value * 10 + 9 cannot overflow.
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
            return 0;
        }
        value = value * 10 + (c - U'0');
    }
    // "300abc" reads 300 and clamps to 255.
    return static_cast<std::uint8_t>(std::min<std::int64_t>(value, 255));
}

// An optional sign and ASCII digits. Numbers beyond the 32-bit range are dropped like other tokens:
// no region coordinate comes near them, and the scanline fill stays in range.
std::optional<int> regionNumber(std::u32string_view token)
{
    std::string ascii;
    for (const char32_t c : token) {
        // Any non-ASCII character, such as a fullwidth digit, makes the token unusable.
        if (c > 0x7F) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c));
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    // from_chars accepts a minus sign but not a plus, so one leading plus is skipped here; "+12"
    // gives 12, while "+-5" is refused rather than read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Trailing characters or a value outside int refuse the token, so "3x" gives nothing.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool isRegionSeparator(char32_t c)
{
    // Commas and any Unicode white space separate tokens, so "1,2 3" gives three.
    return c == U',' || u_isUWhiteSpace(static_cast<UChar32>(c));
}

} // namespace

Skin::VisColors Skin::parseVisColors(std::string_view text)
{
    // Starts from the defaults and fills slots in file order. A line fills the next slot only when
    // it has at least three comma pieces whose first three, once trimmed, each begin with a
    // numeric character. Other lines take no slot, anything after the third piece is ignored, and
    // no line is read once every slot is filled.
    VisColors colors = defaultVisColors;
    const auto decoded = decodeText(text);
    std::size_t found = 0;
    for (const auto line : split(decoded, isNewline)) {
        if (found == colors.size()) {
            break;
        }
        // Empty pieces are dropped here too, so "1,,2,3" counts as the three values 1, 2 and 3.
        const auto pieces = split(line, [](char32_t c) { return c == U','; });
        if (pieces.size() < 3) {
            continue;
        }
        std::array<std::u32string_view, 3> values;
        bool usable = true;
        for (std::size_t i = 0; i < 3; ++i) {
            values[i] = trimmed(pieces[i]);
            usable = usable && !values[i].empty() && isNumeric(values[i].front());
        }
        if (usable) {
            colors[found++] = {channel(values[0]), channel(values[1]), channel(values[2])};
        }
    }
    return colors;
}

std::optional<Skin::Mask> Skin::parseRegion(std::string_view text, std::string_view section, int width, int height)
{
    // Reads one section of an INI-like text: ';' starts a comment line, and '[' opens a section
    // whose name is trimmed and lower-cased with every ']' removed. Only numpoints and pointlist
    // keys in the wanted section count, matched regardless of case. The file's section names are
    // lower-cased but `section` is only decoded, so it matches only when written in lower case.
    const auto decoded = decodeText(text);
    const auto wantedSection = decodeText(section);
    std::u32string currentSection;
    std::vector<int> counts;
    std::vector<int> coordinates;
    for (const auto rawLine : split(decoded, isNewline)) {
        const auto line = trimmed(rawLine);
        if (line.empty() || line.front() == U';') {
            continue;
        }
        if (line.front() == U'[') {
            std::u32string name(line.substr(1));
            std::erase(name, U']');
            currentSection = lowered(trimmed(name));
            continue;
        }
        const auto equals = line.find(U'=');
        if (currentSection != wantedSection || equals == std::u32string_view::npos) {
            continue;
        }
        const auto key = lowered(trimmed(line.substr(0, equals)));
        const bool isCount = key == U"numpoints";
        if (!isCount && key != U"pointlist") {
            continue;
        }
        // Values from every matching line accumulate in order. Tokens that are not numbers are
        // dropped, which shifts the pairing of the coordinates after them, and negative counts
        // become 0.
        for (const auto token : split(line.substr(equals + 1), isRegionSeparator)) {
            if (const auto number = regionNumber(token)) {
                if (isCount) {
                    counts.push_back(std::max(*number, 0));
                } else {
                    coordinates.push_back(*number);
                }
            }
        }
    }
    // Without any numpoints value there is no shape, and nothing is returned.
    if (counts.empty()) {
        return std::nullopt;
    }
    // An odd last coordinate has no partner and is ignored.
    const std::size_t pairCount = coordinates.size() / 2;
    std::vector<Mask::Polygon> polygons;
    std::size_t start = 0;
    // Each count takes the next count pairs. A polygon is built only when all of those pairs exist
    // and there are at least three, but the pairs are consumed either way; with counts 4, 2, 3 and
    // nine pairs, pairs 0 to 3 and 6 to 8 become polygons and 4 to 5 are skipped.
    for (const int count : counts) {
        const auto wanted = static_cast<std::size_t>(count);
        const std::size_t available = start < pairCount ? std::min(wanted, pairCount - start) : 0;
        if (available == wanted && count >= 3) {
            Mask::Polygon polygon;
            for (std::size_t i = start; i < start + wanted; ++i) {
                polygon.push_back({coordinates[2 * i], coordinates[2 * i + 1]});
            }
            polygons.push_back(std::move(polygon));
        }
        // Stops growing once past the pairs, so that huge counts cannot wrap around.
        start = std::min(start + wanted, pairCount + 1);
    }
    Mask mask(width, height, polygons);
    // A mask whose every row is exactly [0, width) shapes nothing, so it is reported like no
    // region; so is a mask of height 0, whose empty row list passes all_of.
    const bool fullWindow = std::ranges::all_of(mask.rows, [&](const std::vector<Mask::Range>& row) {
        return row.size() == 1 && row.front() == Mask::Range{0, width};
    });
    if (fullWindow) {
        return std::nullopt;
    }
    return mask;
}

} // namespace qf
