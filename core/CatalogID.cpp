#include "core/CatalogID.h"

#include "core/Unicode.h"

namespace qf {

CatalogID::CatalogID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue CatalogID::encode() const
{
    KeyedValue::Dictionary members;
    members.emplace_back("raw", raw_);
    return KeyedValue(std::move(members));
}

CatalogID CatalogID::decode(const KeyedValue& value)
{
    return CatalogID(value.at("raw").asString());
}

} // namespace qf
