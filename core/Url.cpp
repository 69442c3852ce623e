/*
 * Implements Url. A text is accepted only when every byte is an unreserved or reserved URI
 * character or a well-formed percent escape, and decoding applies the same check. A Url holds that
 * text and an optional shared base, and parse, decode, equality and hashing all follow the base
 * recursively. fromLocalPath builds file URLs by percent-encoding a path, and localPath undoes
 * that for file URLs without a base. encode and decode give the keyed form through either writer
 * or reader.
 */
#include "core/Url.h"

#include "core/BinaryPlist.h"
#include "core/DecodingError.h"
#include "core/Hashing.h"

#include <array>

namespace qf {

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only called on characters isHex accepted; OR-ing with 0x20 lower-cases letters, so 'B' (0x42)
// becomes 'b' and gives 11.
int hexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

constexpr bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Unreserved characters and reserved delimiters (the percent sign is checked on its own), as a table:
// every local file's URL is checked on every snapshot read.
constexpr std::array<bool, 256> uriCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = isUnreserved(static_cast<char>(c));
    }
    // The gen-delims and sub-delims of RFC 3986 join the unreserved set; bytes 0x80 and up stay
    // false, so raw UTF-8 must arrive percent-encoded.
    for (const char* c = ":/?#[]@!$&'()*+,;="; *c != '\0'; ++c) {
        table[static_cast<unsigned char>(*c)] = true;
    }
    return table;
}();

bool isUriCharacter(char c)
{
    return uriCharacters[static_cast<unsigned char>(c)];
}

bool isValidUriText(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // An escape needs two hex digits after the percent sign: "%4" at the end or "%G1"
            // fails, while "%41" passes and the loop skips its digits.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
                return false;
            }
            i += 2;
        } else if (!isUriCharacter(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    if (!isValidUriText(text)) {
        return std::nullopt;
    }
    return Url(std::string(text));
}

std::optional<Url> Url::parse(std::string_view text, const Url& base)
{
    std::optional<Url> url = parse(text);
    if (url) {
        // The base is copied into a shared holder, so copies of the result share one base chain.
        url->base_ = std::make_shared<const Url>(base);
    }
    return url;
}

Url Url::fromLocalPath(std::string_view absolutePath)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text = "file://";
    for (char c : absolutePath) {
        if (isUnreserved(c) || c == '/') {
            text += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            text += '%';
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return Url(std::move(text));
}

std::optional<std::string> Url::localPath() const
{
    constexpr std::string_view scheme = "file://";
    if (base_ || relative_.compare(0, scheme.size(), scheme) != 0) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(relative_).substr(scheme.size());
    // "file://localhost/path" names the same file as "file:///path".
    if (rest.substr(0, 9) == "localhost") {
        rest.remove_prefix(9);
    }
    if (rest.empty() || rest.front() != '/') {
        return std::nullopt;
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Escapes here are complete, because every stored text passed isValidUriText or came from
        // fromLocalPath, and cutting at '?' or '#' cannot split one; so i + 1 and i + 2 stay in
        // range.
        if (rest[i] == '%') {
            path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A "%00" escape decodes to a NUL byte, and such a path gives nothing.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return path;
}

KeyedValue Url::encode() const
{
    KeyedValue::Builder out;
    return encode(out);
}

template <class Out> typename Out::Value Url::encode(Out& out) const
{
    // The member count given first matches the members added: two with a base, one without.
    return out.dictionary(base_ ? 2 : 1, [&](auto& members) {
        members.add("relative", [&] { return out.text(relative_); });
        if (base_) {
            members.add("base", [&] { return base_->encode(out); });
        }
    });
}

template KeyedValue Url::encode(KeyedValue::Builder&) const;
template BinaryPlist::Object Url::encode(BinaryPlist::Encoder&) const;

template <class Value> Url Url::decode(const Value& value)
{
    std::string relative = value.at("relative").asString();
    if (!isValidUriText(relative)) {
        throw DecodingError::dataCorrupted("Invalid URL string.");
    }
    // The decoded text is taken over rather than copied once more.
    Url url(std::move(relative));
    if (const auto base = value.find("base")) {
        // Bases decode recursively, so a nested base chain is rebuilt to any depth.
        url.base_ = std::make_shared<const Url>(decode(*base));
    }
    return url;
}

template Url Url::decode(const KeyedValue&);
template Url Url::decode(const BinaryPlist::Node&);

bool Url::operator==(const Url& other) const
{
    if (relative_ != other.relative_ || bool(base_) != bool(other.base_)) {
        return false;
    }
    // Once presence matches, two URLs without a base are equal here; otherwise their bases compare
    // recursively.
    return !base_ || *base_ == *other.base_;
}

} // namespace qf

std::size_t std::hash<qf::Url>::operator()(const qf::Url& url) const
{
    // Folds in the same parts operator== compares, the relative text and then each base
    // recursively, so equal URLs hash alike.
    std::size_t seed = std::hash<std::string>{}(url.relative());
    if (url.base()) {
        qf::Hashing::combine(seed, (*this)(*url.base()));
    }
    return seed;
}
