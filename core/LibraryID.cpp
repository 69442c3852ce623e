#include "core/LibraryID.h"

#include "core/BinaryPlist.h"
#include "core/Unicode.h"

namespace qf {

LibraryID::LibraryID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue LibraryID::encode() const
{
    KeyedValue::Dictionary members;
    members.emplace_back("raw", raw_);
    return KeyedValue(std::move(members));
}

template <class Value> LibraryID LibraryID::decode(const Value& value)
{
    return LibraryID(value.at("raw").asString());
}

template LibraryID LibraryID::decode(const KeyedValue&);
template LibraryID LibraryID::decode(const BinaryPlist::Node&);

} // namespace qf
