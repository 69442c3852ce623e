/*
 * Normalizes the raw identifier to NFC and encodes it as a one-member dictionary, through either a
 * KeyedValue builder or a binary property-list encoder.
 */
#include "core/CatalogID.h"

#include "core/BinaryPlist.h"
#include "core/Unicode.h"

namespace qf {

// Normalizing here makes equal texts in other forms compare and hash alike.
CatalogID::CatalogID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue CatalogID::encode() const
{
    KeyedValue::Builder out;
    return encode(out);
}

template <class Out> typename Out::Value CatalogID::encode(Out& out) const
{
    return out.dictionary(1, [&](auto& members) { members.add("raw", [&] { return out.text(raw_); }); });
}

// Only these writers and readers are instantiated.
template KeyedValue CatalogID::encode(KeyedValue::Builder&) const;
template BinaryPlist::Object CatalogID::encode(BinaryPlist::Encoder&) const;

template <class Value> CatalogID CatalogID::decode(const Value& value)
{
    return CatalogID(value.at("raw").asString());
}

template CatalogID CatalogID::decode(const KeyedValue&);
template CatalogID CatalogID::decode(const BinaryPlist::Node&);

} // namespace qf
