/*
 * Hashes an AppState by folding the hash of each listed field into one seed, in a fixed order.
 */
#include "core/AppState.h"

#include "core/Hashing.h"

std::size_t std::hash<qf::AppState>::operator()(const qf::AppState& state) const
{
    using qf::Hashing;
    // A field left out of this chain does not affect the hash, so states differing only in it hash
    // alike.
    std::size_t seed = Hashing::of(state.auth);
    Hashing::combine(seed, Hashing::of(state.authReason));
    Hashing::combine(seed, Hashing::of(state.signInAddress));
    Hashing::combine(seed, Hashing::of(state.signInNotice));
    Hashing::combine(seed, Hashing::of(state.route));
    Hashing::combine(seed, Hashing::of(state.backStack));
    // library and collectionTracks are dereferenced here, so both must be set whenever a state is
    // hashed.
    Hashing::combine(seed, Hashing::of(*state.library));
    Hashing::combine(seed, Hashing::of(state.libraryLoaded));
    Hashing::combine(seed, Hashing::of(state.restoringSongs));
    Hashing::combine(seed, Hashing::of(state.savedLibraryUnreadable));
    Hashing::combine(seed, Hashing::of(state.libraryLoad));
    Hashing::combine(seed, Hashing::of(state.songSort));
    Hashing::combine(seed, Hashing::of(state.home));
    Hashing::combine(seed, Hashing::of(state.homeLoad));
    Hashing::combine(seed, Hashing::of(state.search));
    // Hashing::unordered is used for these containers, so the result does not depend on the order
    // in which their elements are visited.
    Hashing::combine(seed, Hashing::unordered(*state.collectionTracks));
    Hashing::combine(seed, Hashing::unordered(state.collectionFailures));
    Hashing::combine(seed, Hashing::of(state.playback));
    Hashing::combine(seed, Hashing::of(state.notice));
    Hashing::combine(seed, Hashing::of(state.createdPlaylists));
    Hashing::combine(seed, Hashing::unordered(state.loved));
    Hashing::combine(seed, Hashing::unordered(state.lovePending));
    return seed;
}
