#include "core/CatalogID.h"

#include "core/BinaryPlist.h"
#include "core/Unicode.h"

namespace qf {

CatalogID::CatalogID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue CatalogID::encode() const
{
    KeyedValue::Dictionary members;
    members.emplace_back("raw", raw_);
    return KeyedValue(std::move(members));
}

template <class Value> CatalogID CatalogID::decode(const Value& value)
{
    return CatalogID(value.at("raw").asString());
}

template CatalogID CatalogID::decode(const KeyedValue&);
template CatalogID CatalogID::decode(const BinaryPlist::Node&);

} // namespace qf
