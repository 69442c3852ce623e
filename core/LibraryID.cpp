/*
 * Holds a library identifier in normalised form and encodes it as a one-member dictionary {"raw":
 * text}, decoding from either a KeyedValue or a BinaryPlist::Node.
 */
#include "core/LibraryID.h"

#include "core/BinaryPlist.h"
#include "core/Unicode.h"

namespace qf {

// Normalising here means equality and the hash, which both read raw_, compare the normalised text.
LibraryID::LibraryID(std::string_view raw) : raw_(Unicode::nfc(raw)) {}

KeyedValue LibraryID::encode() const
{
    KeyedValue::Builder out;
    return encode(out);
}

template <class Out> typename Out::Value LibraryID::encode(Out& out) const
{
    return out.dictionary(1, [&](auto& members) { members.add("raw", [&] { return out.text(raw_); }); });
}

template KeyedValue LibraryID::encode(KeyedValue::Builder&) const;
template BinaryPlist::Object LibraryID::encode(BinaryPlist::Encoder&) const;

template <class Value> LibraryID LibraryID::decode(const Value& value)
{
    // The decoded text passes through the constructor again, so it is normalised whatever form the
    // stored text had.
    return LibraryID(value.at("raw").asString());
}

template LibraryID LibraryID::decode(const KeyedValue&);
template LibraryID LibraryID::decode(const BinaryPlist::Node&);

} // namespace qf
