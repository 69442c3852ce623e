#include "core/LibraryID.h"

#include "core/Unicode.h"

namespace qf {

LibraryID::LibraryID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue LibraryID::encode() const
{
    KeyedValue::Dictionary members;
    members.emplace_back("raw", raw_);
    return KeyedValue(std::move(members));
}

LibraryID LibraryID::decode(const KeyedValue& value)
{
    return LibraryID(value.at("raw").asString());
}

} // namespace qf
