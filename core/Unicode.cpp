#include "core/Unicode.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace qf {

namespace {

// ASCII has a single grapheme per byte except CR LF, which is one cluster.
std::size_t asciiPrefixBytes(std::string_view text, std::size_t count, std::size_t& clusters)
{
    std::size_t i = 0;
    clusters = 0;
    while (i < text.size() && clusters < count) {
        i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        ++clusters;
    }
    return i;
}

std::unique_ptr<icu::BreakIterator> characterIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(iterator) : nullptr;
}

// Walks grapheme boundaries of UTF-8 text; returns the UTF-8 byte offset after `count` clusters.
std::size_t icuPrefixBytes(std::string_view text, std::size_t count, std::size_t& clusters)
{
    clusters = 0;
    thread_local std::unique_ptr<icu::BreakIterator> iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        utext_close(utext);
        return text.size();
    }
    iterator->setText(utext, status);
    std::size_t end = 0;
    for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE && clusters < count;
         boundary = iterator->next()) {
        end = static_cast<std::size_t>(boundary);
        ++clusters;
    }
    // Detach the iterator from the UText before closing it.
    iterator->setText(icu::UnicodeString());
    utext_close(utext);
    return end;
}

// When every code point of the text is a cluster of its own, as in most Latin, Greek, Cyrillic or
// CJK text, clusters are counted without the break iterator: that holds when no code point has a
// break property that joins it to a neighbour (marks, joiners, Hangul jamo, regional indicators,
// prepended letters, CR of CR LF). Nothing when the text needs the full rules or is malformed.
std::optional<std::size_t> singlePrefixBytes(std::string_view text, std::size_t count, std::size_t& clusters)
{
    clusters = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    while (at < length && clusters < count) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0 || c == '\r') {
            return std::nullopt;
        }
        const auto property = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        if (property != U_GCB_OTHER && property != U_GCB_CONTROL && property != U_GCB_LF) {
            return std::nullopt;
        }
        ++clusters;
    }
    // A cluster ends only where the next one starts: a joining code point right after the prefix
    // still belongs to it.
    if (at < length) {
        int32_t next = at;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0) {
            return std::nullopt;
        }
        const auto property = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        if (property != U_GCB_OTHER && property != U_GCB_CONTROL && property != U_GCB_LF && property != U_GCB_CR) {
            return std::nullopt;
        }
    }
    return static_cast<std::size_t>(at);
}

const icu::Normalizer2* nfcNormalizer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// Most stored texts are already in NFC (nearly all of them ASCII); checking is far cheaper than
// normalizing.
bool isNfc(std::string_view text)
{
    if (Unicode::isAscii(text)) {
        return true;
    }
    const icu::Normalizer2* normalizer = nfcNormalizer();
    if (normalizer == nullptr) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    return Unicode::isValidUtf8(text) &&
           normalizer->isNormalizedUTF8(icu::StringPiece(text.data(), int32_t(text.size())), status) &&
           U_SUCCESS(status);
}

// Going through UTF-16 also replaces malformed UTF-8 with U+FFFD, so stored texts are always valid.
std::string normalized(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::UnicodeString result = nfcNormalizer()->normalize(source, status);
    std::string utf8;
    (U_SUCCESS(status) ? result : source).toUTF8String(utf8);
    return utf8;
}

} // namespace

bool Unicode::isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

bool Unicode::toUtf16BigEndian(std::string_view text, std::vector<std::uint8_t>& out)
{
    const auto unit = [&out](UChar value) {
        out.push_back(static_cast<std::uint8_t>(value >> 8));
        out.push_back(static_cast<std::uint8_t>(value));
    };
    out.clear();
    out.reserve(text.size() * 2);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            return false;
        }
        if (U16_LENGTH(c) == 1) {
            unit(static_cast<UChar>(c));
        } else {
            unit(U16_LEAD(c));
            unit(U16_TRAIL(c));
        }
    }
    return true;
}

bool Unicode::appendUtf16BigEndian(std::span<const std::uint8_t> units, std::string& out)
{
    const std::size_t count = units.size() / 2;
    const auto unitAt = [&units](std::size_t i) { return static_cast<UChar>(units[2 * i] << 8 | units[2 * i + 1]); };
    for (std::size_t i = 0; i < count; ++i) {
        UChar32 c = unitAt(i);
        if (U16_IS_LEAD(c) && i + 1 < count && U16_IS_TRAIL(unitAt(i + 1))) {
            c = U16_GET_SUPPLEMENTARY(c, unitAt(i + 1));
            ++i;
        }
        if (U_IS_SURROGATE(c)) {
            return false;
        }
        char encoded[U8_MAX_LENGTH];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(encoded, length, c);
        out.append(encoded, static_cast<std::size_t>(length));
    }
    return true;
}

bool Unicode::isAscii(std::string_view text)
{
    // Eight bytes at a time: nearly every text the records hold is checked, most of them ASCII.
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        if ((word & highBits) != 0) {
            return false;
        }
    }
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string Unicode::nfc(std::string_view text)
{
    return isNfc(text) ? std::string(text) : normalized(text);
}

std::string Unicode::nfc(std::string&& text)
{
    return isNfc(text) ? std::move(text) : normalized(text);
}

std::string_view Unicode::nfc(std::string_view text, std::string& scratch)
{
    if (isNfc(text)) {
        return text;
    }
    scratch = normalized(text);
    return scratch;
}

std::size_t Unicode::graphemeCount(std::string_view text)
{
    std::size_t clusters = 0;
    if (isAscii(text)) {
        asciiPrefixBytes(text, text.size(), clusters);
    } else if (!singlePrefixBytes(text, text.size(), clusters)) {
        icuPrefixBytes(text, text.size(), clusters);
    }
    return clusters;
}

std::size_t Unicode::graphemePrefixBytes(std::string_view text, std::size_t count)
{
    std::size_t clusters = 0;
    if (isAscii(text)) {
        return asciiPrefixBytes(text, count, clusters);
    }
    if (const auto bytes = singlePrefixBytes(text, count, clusters)) {
        return *bytes;
    }
    return icuPrefixBytes(text, count, clusters);
}

} // namespace qf
