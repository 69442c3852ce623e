/*
 * Hashes an Effect by seeding with the index of its variant case and then combining a hash of that
 * case's payload. The case hash is chosen by overload through std::visit.
 */
#include "core/Effect.h"

#include "core/Hashing.h"

namespace qf {
namespace {

struct CaseHash {
    std::size_t operator()(const Effect::LoadCollection& effect) const { return Hashing::of(effect.collection); }
    std::size_t operator()(const Effect::SearchCatalog& effect) const { return Hashing::of(effect.query); }
    std::size_t operator()(const Effect::Engine& effect) const
    {
        std::size_t seed = Hashing::of(effect.command);
        Hashing::combine(seed, Hashing::of(effect.generation));
        return seed;
    }
    std::size_t operator()(const Effect::CreatePlaylist& effect) const
    {
        std::size_t seed = Hashing::of(effect.name);
        Hashing::combine(seed, Hashing::of(effect.tracks));
        return seed;
    }
    std::size_t operator()(const Effect::AddToPlaylist& effect) const
    {
        std::size_t seed = Hashing::of(effect.playlist);
        Hashing::combine(seed, Hashing::of(effect.tracks));
        return seed;
    }
    std::size_t operator()(const Effect::Rate& effect) const
    {
        std::size_t seed = Hashing::of(effect.track);
        Hashing::combine(seed, Hashing::of(effect.loved));
        return seed;
    }
    // Cases without payload, or whose payload is not hashed here, contribute 0.
    template <class Other> std::size_t operator()(const Other&) const { return 0; }
};

} // namespace
} // namespace qf

std::size_t std::hash<qf::Effect>::operator()(const qf::Effect& effect) const
{
    // Seeding with the index keeps the payload-less cases apart, for example LoadLibrary (1) and
    // LoadHome (2).
    std::size_t seed = effect.value.index();
    qf::Hashing::combine(seed, std::visit(qf::CaseHash{}, effect.value));
    return seed;
}
