#include "core/TextFolding.h"

#include "core/Unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qf {

namespace {

std::string foldAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return result;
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

} // namespace

std::string TextFolding::fold(std::string_view text)
{
    if (Unicode::isAscii(text)) {
        return foldAscii(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return foldAscii(text);
    }
    icu::UnicodeString folded =
        foldWidth(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size()))), *nfkd);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    folded = removeMarks(nfd->normalize(folded, status));
    folded = nfc->normalize(folded, status);
    std::string result;
    folded.toUTF8String(result);
    return result;
}

} // namespace qf
