/*
 * Hashes a load status by folding the hash of its failure text into the hash of its running flag.
 */
#include "core/LoadStatus.h"

#include "core/Hashing.h"

std::size_t std::hash<qf::LoadStatus>::operator()(const qf::LoadStatus& value) const
{
    std::size_t seed = qf::Hashing::of(value.running);
    qf::Hashing::combine(seed, qf::Hashing::of(value.failure));
    return seed;
}
