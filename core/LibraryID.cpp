#include "core/LibraryID.h"

#include "core/Unicode.h"

namespace qf {

LibraryID::LibraryID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue LibraryID::encode() const
{
    return KeyedValue::dictionary({{"raw", raw_}});
}

LibraryID LibraryID::decode(const KeyedValue& value)
{
    return LibraryID(value.at("raw").asString());
}

} // namespace qf
