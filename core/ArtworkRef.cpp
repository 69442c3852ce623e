/*
 * Fills an artwork's URL template for a given square size, and moves artwork between memory and
 * the two stored forms: a KeyedValue tree or a binary property list, read in place. Encoding
 * writes a dictionary holding the template plus each colour that is present. Decoding normalizes
 * the template to NFC and refuses colours outside 0 to 4294967295. The hash covers the same three
 * fields that equality compares.
 */
#include "core/ArtworkRef.h"

#include "core/BinaryPlist.h"
#include "core/DecodingError.h"
#include "core/Hashing.h"
#include "core/Unicode.h"

#include <limits>

namespace qf {

namespace {

void replaceAll(std::string& text, std::string_view placeholder, const std::string& replacement)
{
    // The next search starts after the inserted text, so a replacement that itself contains the
    // placeholder is never rescanned. For example, "{w}x{h}" with "300" becomes "300x{h}" here and
    // then "300x300" on the second call.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size())) {
        text.replace(at, placeholder.size(), replacement);
    }
}

template <class Value> std::optional<std::uint32_t> decodeColour(const Value& value, std::string_view key)
{
    const auto member = value.find(key);
    if (!member) {
        return std::nullopt;
    }
    // An absent key is no colour, while a present key that is not an integer throws from
    // asInteger.
    std::int64_t colour = member->asInteger();
    if (colour < 0 || colour > std::numeric_limits<std::uint32_t>::max()) {
        throw DecodingError::dataCorrupted("Number " + std::to_string(colour) + " does not fit in UInt32.");
    }
    return static_cast<std::uint32_t>(colour);
}

} // namespace

ArtworkRef::ArtworkRef(std::string_view urlTemplate, std::optional<std::uint32_t> background,
                       std::optional<std::uint32_t> primaryText)
    : template_({Unicode::nfc(urlTemplate)}), background_(background), primaryText_(primaryText)
{}

std::optional<Url> ArtworkRef::url(std::int64_t side) const
{
    // The template is copied, so each call fills a fresh string and the stored template keeps its
    // placeholders.
    std::string text(template_[0]);
    const std::string digits = std::to_string(side);
    replaceAll(text, "{w}", digits);
    replaceAll(text, "{h}", digits);
    // Url::parse decides whether the filled text is a URL, so a template that does not parse
    // yields nothing for every size.
    return Url::parse(text);
}

KeyedValue ArtworkRef::encode() const
{
    KeyedValue::Builder out;
    return encode(out);
}

template <class Out> typename Out::Value ArtworkRef::encode(Out& out) const
{
    // The dictionary is begun with its member count, which must match the members added below: 1
    // for the template plus one per present colour, so 3 when both colours are set.
    const std::size_t count = 1 + std::size_t{background_.has_value()} + std::size_t{primaryText_.has_value()};
    return out.dictionary(count, [&](auto& members) {
        members.add("template", [&] { return out.text(template_[0]); });
        if (background_) {
            members.add("background", [&] { return out.integer(std::int64_t{*background_}); });
        }
        if (primaryText_) {
            members.add("primaryText", [&] { return out.integer(std::int64_t{*primaryText_}); });
        }
    });
}

// Explicit instantiations let callers in other files use the template definitions that live only
// here.
template KeyedValue ArtworkRef::encode(KeyedValue::Builder&) const;
template BinaryPlist::Object ArtworkRef::encode(BinaryPlist::Encoder&) const;

template <class Value> ArtworkRef ArtworkRef::decode(const Value& value)
{
    // A file's text is packed straight from where it lies when it is in NFC already.
    std::string read;
    // read is scratch for asText and normalized receives an NFC copy when one is needed, so
    // urlTemplate may point into either of them or into the file's bytes. Both locals die at
    // return, so the text is packed into template_ before then.
    std::string normalized;
    const std::string_view urlTemplate = Unicode::nfc(value.at("template").asText(read), normalized);
    // The template is set afterwards from the view that is already normalized, which avoids
    // normalizing it a second time in the constructor.
    ArtworkRef artwork({}, decodeColour(value, "background"), decodeColour(value, "primaryText"));
    artwork.template_ = PackedTexts<1>({urlTemplate});
    return artwork;
}

template ArtworkRef ArtworkRef::decode(const KeyedValue&);
template ArtworkRef ArtworkRef::decode(const BinaryPlist::Node&);

} // namespace qf

std::size_t std::hash<qf::ArtworkRef>::operator()(const qf::ArtworkRef& artwork) const
{
    std::size_t seed = std::hash<std::string_view>{}(artwork.urlTemplate());
    qf::Hashing::combine(seed, qf::Hashing::of(artwork.background()));
    qf::Hashing::combine(seed, qf::Hashing::of(artwork.primaryText()));
    return seed;
}
