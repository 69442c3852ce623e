#include "core/Skin.h"

#include "core/Sprite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qf {

namespace {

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
    auto text = scalarsOf(icu::UnicodeString::fromUTF8(icu::StringPiece(
        bytes.data(),
        static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max())))));
    std::erase(text, U'\uFEFF');
    return text;
}

std::u32string lowered(std::u32string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                                 static_cast<std::int32_t>(text.size()));
    return scalarsOf(unicode.toLower(icu::Locale::getRoot()));
}

bool isNewline(char32_t c)
{
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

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
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
            return 0;
        }
        value = value * 10 + (c - U'0');
    }
    return static_cast<std::uint8_t>(std::min<std::int64_t>(value, 255));
}

// An optional sign and ASCII digits. Numbers beyond the 32-bit range are dropped like other tokens:
// no region coordinate comes near them, and the scanline fill stays in range.
std::optional<int> regionNumber(std::u32string_view token)
{
    std::string ascii;
    for (const char32_t c : token) {
        if (c > 0x7F) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c));
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

bool isRegionSeparator(char32_t c)
{
    return c == U',' || u_isUWhiteSpace(static_cast<UChar32>(c));
}

} // namespace

const Skin::VisColors Skin::defaultVisColors{{
    {0, 0, 0},       {24, 33, 41},    {239, 49, 16},   {206, 41, 16},   {214, 90, 0},    {214, 102, 0},
    {214, 115, 0},   {198, 123, 8},   {222, 165, 24},  {214, 181, 33},  {189, 222, 41},  {148, 222, 33},
    {41, 206, 16},   {50, 190, 16},   {57, 181, 16},   {49, 156, 8},    {41, 148, 0},    {24, 132, 8},
    {255, 255, 255}, {214, 214, 222}, {181, 189, 189}, {160, 170, 175}, {148, 156, 165}, {150, 150, 150},
}};

std::string_view Skin::rawValue(Sheet sheet)
{
    switch (sheet) {
    case Sheet::main:
        return "main";
    case Sheet::cbuttons:
        return "cbuttons";
    case Sheet::titlebar:
        return "titlebar";
    case Sheet::shufrep:
        return "shufrep";
    case Sheet::posbar:
        return "posbar";
    case Sheet::volume:
        return "volume";
    case Sheet::balance:
        return "balance";
    case Sheet::monoster:
        return "monoster";
    case Sheet::playpaus:
        return "playpaus";
    case Sheet::numbers:
        return "numbers";
    case Sheet::numsEx:
        return "nums_ex";
    case Sheet::text:
        return "text";
    }
    return {};
}

Skin::Failure::Failure(Kind kind, std::string archiveText) : kind_(kind), archiveText_(std::move(archiveText))
{
    switch (kind) {
    case Kind::archive:
        what_ = "archive(" + archiveText_ + ")";
        break;
    case Kind::notAnArchive:
        what_ = "notAnArchive";
        break;
    case Kind::modernSkin:
        what_ = "modernSkin";
        break;
    case Kind::empty:
        what_ = "empty";
        break;
    }
}

Skin::Skin(std::string name, SkinArchive::Bytes archive, const SkinImageDecoder& decoder)
    : Skin(std::move(name), filesOf(std::move(archive)), decoder)
{}

Skin::Files Skin::filesOf(SkinArchive::Bytes bytes)
{
    std::optional<SkinArchive> archive;
    try {
        archive.emplace(std::move(bytes));
    } catch (const SkinArchive::Failure& failure) {
        if (failure.kind() == SkinArchive::Failure::Kind::notAnArchive) {
            throw Failure(Failure::Kind::notAnArchive);
        }
        throw Failure(Failure::Kind::archive, failure.text());
    }
    Files files;
    for (const auto& entry : archive->entries()) {
        if (entry.isDirectory()) {
            continue;
        }
        auto fileName = entry.fileName();
        if (!wanted(fileName)) {
            continue;
        }
        try {
            files[std::move(fileName)] = archive->read(entry);
        } catch (const SkinArchive::Failure&) {
            // A damaged, encrypted or oversized entry is skipped; the rest of the skin may still do.
        }
    }
    return files;
}

Skin::Skin(std::string name, const Files& files, const SkinImageDecoder& decoder)
    : name_(std::move(name)), visColors_(defaultVisColors)
{
    for (const Sheet sheet : allSheets) {
        const std::string stem(rawValue(sheet));
        auto file = files.find(stem + ".bmp");
        if (file == files.end()) {
            file = files.find(stem + ".png");
        }
        if (file == files.end()) {
            continue;
        }
        auto image = decoder.decode(file->second);
        // The decoder is trusted no further than the sizes it promises.
        if (image && image->width > 0 && image->height > 0 && image->width <= SkinImageDecoder::maxSide &&
            image->height <= SkinImageDecoder::maxSide &&
            image->pixels.size() == static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height)) {
            sheets_.emplace(sheet, std::move(*image));
        }
    }
    if (!has(Sheet::main)) {
        throw Failure(files.contains("skin.xml") ? Failure::Kind::modernSkin : Failure::Kind::empty);
    }
    const auto textOf = [](const SkinArchive::Bytes& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    if (const auto colors = files.find("viscolor.txt"); colors != files.end()) {
        visColors_ = parseVisColors(textOf(colors->second));
    }
    if (const auto region = files.find("region.txt"); region != files.end()) {
        mask_ = parseRegion(textOf(region->second), "normal", windowWidth, windowHeight);
    }
}

std::optional<SkinImage> Skin::image(const Sprite& sprite) const
{
    auto sheet = sheets_.find(sprite.sheet);
    if (sheet == sheets_.end()) {
        switch (sprite.sheet) {
        case Sheet::numsEx:
            sheet = sheets_.find(Sheet::numbers);
            break;
        case Sheet::numbers:
            sheet = sheets_.find(Sheet::numsEx);
            break;
        case Sheet::balance:
            sheet = sheets_.find(Sheet::volume);
            break;
        default:
            break;
        }
        if (sheet == sheets_.end()) {
            return std::nullopt;
        }
    }
    const SkinImage& image = sheet->second;
    const auto clipped = sprite.clipped(image.width, image.height);
    if (!clipped || clipped->x < 0 || clipped->y < 0) {
        return std::nullopt;
    }
    return image.cropped(clipped->x, clipped->y, clipped->width, clipped->height);
}

bool Skin::wanted(std::string_view fileName)
{
    if (fileName == "viscolor.txt" || fileName == "region.txt" || fileName == "skin.xml") {
        return true;
    }
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= fileName.size(); ++i) {
        if (i == fileName.size() || fileName[i] == '.') {
            if (i > start) {
                pieces.push_back(fileName.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    if (pieces.size() != 2 || (pieces[1] != "bmp" && pieces[1] != "png")) {
        return false;
    }
    return std::ranges::any_of(allSheets, [&](Sheet sheet) { return rawValue(sheet) == pieces[0]; });
}

Skin::VisColors Skin::parseVisColors(std::string_view text)
{
    VisColors colors = defaultVisColors;
    const auto decoded = decodeText(text);
    std::size_t found = 0;
    for (const auto line : split(decoded, isNewline)) {
        if (found == colors.size()) {
            break;
        }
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
    if (counts.empty()) {
        return std::nullopt;
    }
    const std::size_t pairCount = coordinates.size() / 2;
    std::vector<Mask::Polygon> polygons;
    std::size_t start = 0;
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
    const bool fullWindow = std::ranges::all_of(mask.rows, [&](const std::vector<Mask::Range>& row) {
        return row.size() == 1 && row.front() == Mask::Range{0, width};
    });
    if (fullWindow) {
        return std::nullopt;
    }
    return mask;
}

Skin::Mask::Mask(int width, int height, const std::vector<Polygon>& polygons) : width(width), height(height)
{
    const double columns = std::max(width, 0);
    std::vector<double> crossings;
    std::vector<Range> spans;
    for (int y = 0; y < height; ++y) {
        const double line = y + 0.5;
        spans.clear();
        for (const auto& polygon : polygons) {
            if (polygon.size() < 3) {
                continue;
            }
            crossings.clear();
            for (std::size_t k = 0; k < polygon.size(); ++k) {
                const auto& from = polygon[k];
                const auto& to = polygon[(k + 1) % polygon.size()];
                if (from.y == to.y) {
                    continue;
                }
                const double y0 = from.y;
                const double y1 = to.y;
                if (std::min(y0, y1) <= line && line < std::max(y0, y1)) {
                    const double x0 = from.x;
                    const double x1 = to.x;
                    crossings.push_back((line - y0) * (x1 - x0) / (y1 - y0) + x0);
                }
            }
            std::ranges::sort(crossings);
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Clamped in floating point before conversion, as crossings may lie far outside the row.
                const double first = std::max(0.0, std::ceil(crossings[i] - 0.5));
                const double last = std::min(columns, std::max(0.0, std::ceil(crossings[i + 1] - 0.5)));
                if (first < last) {
                    spans.push_back({static_cast<int>(first), static_cast<int>(last)});
                }
            }
        }
        // The union of the spans of all polygons, as runs of touching or overlapping spans.
        std::ranges::sort(spans, {}, &Range::start);
        std::vector<Range> runs;
        for (const Range& span : spans) {
            if (!runs.empty() && span.start <= runs.back().end) {
                runs.back().end = std::max(runs.back().end, span.end);
            } else {
                runs.push_back(span);
            }
        }
        rows.push_back(std::move(runs));
    }
}

bool Skin::Mask::contains(int x, int y) const
{
    if (y < 0 || static_cast<std::size_t>(y) >= rows.size()) {
        return false;
    }
    return std::ranges::any_of(rows[static_cast<std::size_t>(y)],
                               [x](const Range& range) { return x >= range.start && x < range.end; });
}

} // namespace qf
