/*
 * Keeps a collection's texts in NFC whether they come from the constructor, a setter or a decode.
 * Encoding and decoding are templates shared by the KeyedValue and binary property-list forms.
 * Decoding reads members by key, so their order does not matter, and only "artwork" may be
 * missing. The hash combines every field that equality compares.
 */
#include "core/Collection.h"

#include "core/BinaryPlist.h"
#include "core/Hashing.h"
#include "core/Unicode.h"

namespace qf {

Collection::Collection(ItemRef ref, ItemKind kind, std::string_view title, std::string_view subtitle,
                       std::optional<ArtworkRef> artwork, bool isEditable)
    : ref_(std::move(ref)), kind_(kind), title_(Unicode::nfc(title)), subtitle_(Unicode::nfc(subtitle)),
      artwork_(std::move(artwork)), isEditable_(isEditable)
{}

void Collection::setTitle(std::string_view title)
{
    title_ = Unicode::nfc(title);
}

void Collection::setSubtitle(std::string_view subtitle)
{
    subtitle_ = Unicode::nfc(subtitle);
}

KeyedValue Collection::encode() const
{
    KeyedValue::Builder out;
    return encode(out);
}

template <class Out> typename Out::Value Collection::encode(Out& out) const
{
    // The member count given up front must match the adds: 5, or 6 when artwork is present.
    return out.dictionary(5 + std::size_t{artwork_.has_value()}, [&](auto& members) {
        members.add("ref", [&] { return ref_.encode(out); });
        members.add("kind", [&] { return out.text(rawValue(kind_)); });
        members.add("title", [&] { return out.text(title_); });
        members.add("subtitle", [&] { return out.text(subtitle_); });
        // A missing artwork is left out entirely rather than written as an empty value.
        if (artwork_) {
            members.add("artwork", [&] { return artwork_->encode(out); });
        }
        members.add("isEditable", [&] { return out.boolean(isEditable_); });
    });
}

template KeyedValue Collection::encode(KeyedValue::Builder&) const;
template BinaryPlist::Object Collection::encode(BinaryPlist::Encoder&) const;

template <class Value> Collection Collection::decode(const Value& value)
{
    // Each `at` throws when its key is absent, so decoding fails on the first missing required
    // member.
    ItemRef ref = ItemRef::decode(value.at("ref"));
    ItemKind kind = decodeItemKind(value.at("kind"));
    const std::string& title = value.at("title").asString();
    const std::string& subtitle = value.at("subtitle").asString();
    std::optional<ArtworkRef> artwork;
    // `find` yields nothing for an absent key, which leaves artwork empty.
    if (const auto member = value.find("artwork")) {
        artwork = ArtworkRef::decode(*member);
    }
    bool isEditable = value.at("isEditable").asBool();
    // The constructor normalizes title and subtitle again, so decoded texts end up in NFC even if
    // the file held them otherwise.
    return Collection(std::move(ref), kind, title, subtitle, std::move(artwork), isEditable);
}

template Collection Collection::decode(const KeyedValue&);
template Collection Collection::decode(const BinaryPlist::Node&);

} // namespace qf

// Kind is hashed by its underlying value and the optional artwork through Hashing::of, matching
// the fields compared by equality.
std::size_t std::hash<qf::Collection>::operator()(const qf::Collection& collection) const
{
    using qf::Hashing;
    std::size_t seed = Hashing::of(collection.ref());
    Hashing::combine(seed, static_cast<std::size_t>(collection.kind()));
    Hashing::combine(seed, Hashing::of(collection.title()));
    Hashing::combine(seed, Hashing::of(collection.subtitle()));
    Hashing::combine(seed, Hashing::of(collection.artwork()));
    Hashing::combine(seed, collection.isEditable());
    return seed;
}
