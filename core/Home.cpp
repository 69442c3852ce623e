/*
 * Turns a Home into a two-member dictionary and back, decoding from either a KeyedValue tree or a
 * BinaryPlist::Node, and hashes it list by list so that equal Homes hash alike.
 */
#include "core/Home.h"

#include "core/BinaryPlist.h"
#include "core/Hashing.h"
#include "core/KeyedLists.h"

namespace qf {

KeyedValue Home::encode() const
{
    KeyedValue::Dictionary members;
    members.reserve(2);
    members.emplace_back("recentlyPlayed", KeyedLists::encode(recentlyPlayed));
    members.emplace_back("recommendations", KeyedLists::encode(recommendations));
    return KeyedValue(std::move(members));
}

// Both keys are required; for a KeyedValue a missing one throws DecodingError::keyNotFound, so a
// Home never decodes with only one half.
template <class Value> Home Home::decode(const Value& value)
{
    return Home{KeyedLists::decode<Collection>(value.at("recentlyPlayed")),
                KeyedLists::decode<Collection>(value.at("recommendations"))};
}

// Explicit instantiations for the two readers, so the template body can stay in this file.
template Home Home::decode(const KeyedValue&);
template Home Home::decode(const BinaryPlist::Node&);

} // namespace qf

std::size_t std::hash<qf::Home>::operator()(const qf::Home& home) const
{
    std::size_t seed = qf::Hashing::of(home.recentlyPlayed);
    qf::Hashing::combine(seed, qf::Hashing::of(home.recommendations));
    return seed;
}
