/*
 * Hashes a Route as its variant index combined with a hash of that case's data.
 */
#include "core/Route.h"

#include "core/Hashing.h"

namespace qf {
namespace {

struct CaseHash {
    std::size_t operator()(const Route::Library& route) const { return static_cast<std::size_t>(route.tab); }
    std::size_t operator()(const Route::Collection& route) const { return Hashing::of(route.collection); }
    // Home, Search and NowPlaying carry nothing, so the index alone tells them apart.
    template <class Other> std::size_t operator()(const Other&) const { return 0; }
};

} // namespace
} // namespace qf

std::size_t std::hash<qf::Route>::operator()(const qf::Route& route) const
{
    std::size_t seed = route.value.index();
    qf::Hashing::combine(seed, std::visit(qf::CaseHash{}, route.value));
    return seed;
}
