/*
 * Hashes every field of SearchState in turn, starting from the query, so states that compare equal
 * under the defaulted equality also hash equal.
 */
#include "core/SearchState.h"

#include "core/Hashing.h"

std::size_t std::hash<qf::SearchState>::operator()(const qf::SearchState& search) const
{
    using qf::Hashing;
    std::size_t seed = Hashing::of(search.query);
    Hashing::combine(seed, Hashing::of(search.library));
    Hashing::combine(seed, Hashing::of(search.libraryCollections));
    Hashing::combine(seed, Hashing::of(search.catalogSongs));
    Hashing::combine(seed, Hashing::of(search.catalogCollections));
    Hashing::combine(seed, Hashing::of(search.catalogPending));
    Hashing::combine(seed, Hashing::of(search.catalogFailure));
    Hashing::combine(seed, Hashing::of(search.suggestions));
    return seed;
}
