#include "core/CatalogID.h"

#include "core/Unicode.h"

namespace qf {

CatalogID::CatalogID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue CatalogID::encode() const
{
    return KeyedValue::dictionary({{"raw", raw_}});
}

CatalogID CatalogID::decode(const KeyedValue& value)
{
    return CatalogID(value.at("raw").asString());
}

} // namespace qf
