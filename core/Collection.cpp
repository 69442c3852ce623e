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
    KeyedValue::Dictionary members;
    members.reserve(6);
    members.emplace_back("ref", ref_.encode());
    members.emplace_back("kind", qf::encode(kind_));
    members.emplace_back("title", title_);
    members.emplace_back("subtitle", subtitle_);
    if (artwork_) {
        members.emplace_back("artwork", artwork_->encode());
    }
    members.emplace_back("isEditable", isEditable_);
    return KeyedValue(std::move(members));
}

template <class Value> Collection Collection::decode(const Value& value)
{
    ItemRef ref = ItemRef::decode(value.at("ref"));
    ItemKind kind = decodeItemKind(value.at("kind"));
    const std::string& title = value.at("title").asString();
    const std::string& subtitle = value.at("subtitle").asString();
    std::optional<ArtworkRef> artwork;
    if (const auto member = value.find("artwork")) {
        artwork = ArtworkRef::decode(*member);
    }
    bool isEditable = value.at("isEditable").asBool();
    return Collection(std::move(ref), kind, title, subtitle, std::move(artwork), isEditable);
}

template Collection Collection::decode(const KeyedValue&);
template Collection Collection::decode(const BinaryPlist::Node&);

} // namespace qf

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
