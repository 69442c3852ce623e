#include "core/Unicode.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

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

} // namespace

bool Unicode::isAscii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string Unicode::nfc(std::string_view text)
{
    if (isAscii(text)) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    // Going through UTF-16 also replaces malformed UTF-8 with U+FFFD, so stored texts are always valid.
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::UnicodeString normalized = normalizer->normalize(source, status);
    std::string result;
    (U_SUCCESS(status) ? normalized : source).toUTF8String(result);
    return result;
}

std::size_t Unicode::graphemeCount(std::string_view text)
{
    std::size_t clusters = 0;
    if (isAscii(text)) {
        asciiPrefixBytes(text, text.size(), clusters);
    } else {
        icuPrefixBytes(text, text.size(), clusters);
    }
    return clusters;
}

std::size_t Unicode::graphemePrefixBytes(std::string_view text, std::size_t count)
{
    std::size_t clusters = 0;
    return isAscii(text) ? asciiPrefixBytes(text, count, clusters) : icuPrefixBytes(text, count, clusters);
}

} // namespace qf
