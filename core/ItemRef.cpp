/*
 * Encodes an ItemRef as a one-key dictionary naming its case around a "_0" payload, through either
 * a KeyedValue::Builder or a BinaryPlist::Encoder, and decodes it back. The case key is chosen by
 * the variant's index, so caseKeys must stay in the order of ItemRef::Value's alternatives. The
 * hash also starts from that index, so the case is mixed in alongside the id's own hash.
 */
#include "core/ItemRef.h"

#include "core/BinaryPlist.h"
#include "core/DecodingError.h"
#include "core/Hashing.h"

namespace qf {

namespace {

// Index i names alternative i of ItemRef::Value: 0 catalog, 1 library, 2 local.
constexpr std::string_view caseKeys[] = {"catalog", "library", "local"};

} // namespace

// A temporary Builder writes the same shape the template writes into a file.
KeyedValue ItemRef::encode() const
{
    KeyedValue::Builder out;
    return encode(out);
}

template <class Out> typename Out::Value ItemRef::encode(Out& out) const
{
    return out.dictionary(1, [&](auto& members) {
        members.add(caseKeys[value.index()], [&] {
            return out.dictionary(1, [&](auto& payload) {
                payload.add("_0", [&] { return std::visit([&](const auto& id) { return id.encode(out); }, value); });
            });
        });
    });
}

template KeyedValue ItemRef::encode(KeyedValue::Builder&) const;
template BinaryPlist::Object ItemRef::encode(BinaryPlist::Encoder&) const;

template <class Keyed> ItemRef ItemRef::decode(const Keyed& keyed)
{
    // Has whatever type find returns (a pointer for KeyedValue), value-initialised to null until a
    // case key matches.
    decltype(keyed.find("")) found{};
    std::size_t foundCase = 0;
    int count = 0;
    for (std::size_t i = 0; i < std::size(caseKeys); ++i) {
        if (const auto member = keyed.find(caseKeys[i])) {
            found = member;
            foundCase = i;
            ++count;
        }
    }
    // No case key, or more than one (for example both "catalog" and "local"), throws, so an
    // ambiguous ref never decodes as whichever key was checked last.
    if (count != 1) {
        throw DecodingError(DecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    }
    const auto& payload = found->at("_0");
    switch (foundCase) {
    case 0:
        return ItemRef(CatalogID::decode(payload));
    case 1:
        return ItemRef(LibraryID::decode(payload));
    // Index 2, the "local" key, carries a Url payload.
    default:
        return ItemRef(Url::decode(payload));
    }
}

template ItemRef ItemRef::decode(const KeyedValue&);
template ItemRef ItemRef::decode(const BinaryPlist::Node&);

} // namespace qf

std::size_t std::hash<qf::ItemRef>::operator()(const qf::ItemRef& ref) const
{
    std::size_t seed = ref.value.index();
    qf::Hashing::combine(seed, std::visit([](const auto& id) { return qf::Hashing::of(id); }, ref.value));
    return seed;
}
