/*
 * Hashes an EngineCommand by seeding with the index of its variant case and then combining the
 * payload hash chosen by overload through std::visit. Resume, Pause and Next carry nothing and
 * fall to the generic overload.
 */
#include "core/EngineCommand.h"

#include "core/Hashing.h"

namespace qf {
namespace {

struct CaseHash {
    std::size_t operator()(const EngineCommand::Load& command) const
    {
        std::size_t seed = Hashing::of(command.current);
        Hashing::combine(seed, Hashing::of(command.upNext));
        Hashing::combine(seed, Hashing::of(command.play));
        return seed;
    }
    std::size_t operator()(const EngineCommand::LoadCollection& command) const
    {
        std::size_t seed = Hashing::of(command.collection);
        Hashing::combine(seed, Hashing::of(command.shuffled));
        return seed;
    }
    std::size_t operator()(const EngineCommand::Previous& command) const { return Hashing::of(command.restart); }
    std::size_t operator()(const EngineCommand::Seek& command) const { return Hashing::of(command.seconds); }
    std::size_t operator()(const EngineCommand::SetRepeat& command) const { return Hashing::of(command.mode); }
    std::size_t operator()(const EngineCommand::SyncUpNext& command) const { return Hashing::of(command.tracks); }
    // Returning 0 is harmless for those cases, since the index already tells them apart.
    template <class Other> std::size_t operator()(const Other&) const { return 0; }
};

} // namespace
} // namespace qf

std::size_t std::hash<qf::EngineCommand>::operator()(const qf::EngineCommand& command) const
{
    // Without the index, Resume, Pause and Next would all hash alike.
    std::size_t seed = command.value.index();
    qf::Hashing::combine(seed, std::visit(qf::CaseHash{}, command.value));
    return seed;
}
