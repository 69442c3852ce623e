/*
 * Converts a Uuid to and from its 36-character dashed hex text. toString writes two upper-case
 * digits per byte, with dashes before bytes 4, 6, 8 and 10. fromString reverses that after
 * checking the length, the dash places and the digits.
 */
#include "core/Uuid.h"

namespace qf {

namespace {

constexpr std::size_t textLength = 36;

// Dashes sit between the 8-4-4-4-12 digit groups.
bool isDashPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string Uuid::toString() const
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(textLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += digits[bytes_[i] >> 4];
        text += digits[bytes_[i] & 0xF];
    }
    return text;
}

std::optional<Uuid> Uuid::fromString(std::string_view text)
{
    if (text.size() != textLength) {
        return std::nullopt;
    }
    Bytes bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < textLength; ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        int value = hexValue(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        // Even nibbles fill a byte's high half and odd ones its low half: "E6" first sets 0xE0,
        // then ORs in 6 to give 0xE6.
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 ? value : value << 4));
        ++nibble;
    }
    return Uuid(bytes);
}

} // namespace qf
