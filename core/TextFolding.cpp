#include "core/TextFolding.h"

#include "core/Unicode.h"

#include <cstdint>
#include <cstring>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qf {

namespace {

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// Eight characters at a time: every record's search key is folded when a library loads. A byte in
// 'A'..'Z' gains 0x20; the text is ASCII, so no byte's sum carries into the next.
void appendFoldedAscii(std::string& out, std::string_view text)
{
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    const std::size_t at = out.size();
    out.append(text);
    char* folded = out.data() + at;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, folded + i, 8);
        const std::uint64_t fromA = (word + 0x3F3F3F3F3F3F3F3FULL) & highBits; // byte >= 'A'
        const std::uint64_t pastZ = (word + 0x2525252525252525ULL) & highBits; // byte > 'Z'
        word |= (fromA & ~pastZ) >> 2;
        std::memcpy(folded + i, &word, 8);
    }
    for (; i < text.size(); ++i) {
        if (folded[i] >= 'A' && folded[i] <= 'Z') {
            folded[i] = static_cast<char>(folded[i] + ('a' - 'A'));
        }
    }
}

// Full-width and half-width forms become their compatibility (ordinary width) forms; nothing else
// is touched by compatibility mapping.
icu::UnicodeString foldWidth(const icu::UnicodeString& text, const icu::Normalizer2& nfkd)
{
    icu::UnicodeString result;
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        int32_t type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        if (type == U_DT_WIDE || type == U_DT_NARROW) {
            UErrorCode status = U_ZERO_ERROR;
            icu::UnicodeString mapped = nfkd.normalize(icu::UnicodeString(c), status);
            result.append(U_SUCCESS(status) ? mapped : icu::UnicodeString(c));
        } else {
            result.append(c);
        }
        i += U16_LENGTH(c);
    }
    return result;
}

icu::UnicodeString removeMarks(const icu::UnicodeString& decomposed)
{
    icu::UnicodeString result;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) {
            result.append(c);
        }
        i += U16_LENGTH(c);
    }
    return result;
}

struct Normalizers {
    const icu::Normalizer2* nfkd = nullptr;
    const icu::Normalizer2* nfd = nullptr;
    const icu::Normalizer2* nfc = nullptr;
};

const Normalizers* normalizers()
{
    static const Normalizers loaded = [] {
        UErrorCode status = U_ZERO_ERROR;
        Normalizers n{icu::Normalizer2::getNFKDInstance(status), icu::Normalizer2::getNFDInstance(status),
                      icu::Normalizer2::getNFCInstance(status)};
        return U_SUCCESS(status) ? n : Normalizers{};
    }();
    return loaded.nfc != nullptr ? &loaded : nullptr;
}

void appendFoldedUnicode(std::string& out, std::string_view text, const Normalizers& n)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString folded =
        foldWidth(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))), *n.nfkd);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    folded = removeMarks(n.nfd->normalize(folded, status));
    folded = n.nfc->normalize(folded, status);
    folded.toUTF8String(out);
}

} // namespace

// Every step of the fold maps code points one by one or normalizes, and no normalization reaches
// across an ASCII character: nothing reorders past it or composes with it from behind. So the text
// folds piece by piece, each piece starting at an ASCII character, and only the pieces holding
// other characters need the Unicode tables.
std::string TextFolding::fold(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    appendFold(result, text);
    return result;
}

void TextFolding::appendFold(std::string& out, std::string_view text)
{
    const Normalizers* n = Unicode::isAscii(text) ? nullptr : normalizers();
    if (n == nullptr) {
        appendFoldedAscii(out, text);
        return;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t other = at;
        while (other < text.size() && isAscii(text[other])) {
            ++other;
        }
        if (other == text.size()) {
            appendFoldedAscii(out, text.substr(at));
            break;
        }
        // The ASCII character before a run of others starts its piece: marks may follow it.
        const std::size_t start = other > at ? other - 1 : other;
        std::size_t end = other;
        while (end < text.size() && !isAscii(text[end])) {
            ++end;
        }
        appendFoldedAscii(out, text.substr(at, start - at));
        appendFoldedUnicode(out, text.substr(start, end - start), *n);
        at = end;
    }
}

} // namespace qf
