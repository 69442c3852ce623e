/*
 * Converts a queue entry to and from a dictionary with its id as UUID text, and hashes all three
 * fields.
 */
#include "core/QueueEntry.h"

#include "core/DecodingError.h"
#include "core/Hashing.h"

namespace qf {

KeyedValue QueueEntry::encode() const
{
    return KeyedValue::dictionary({{"id", id.toString()}, {"track", track.encode()}, {"isUserQueued", isUserQueued}});
}

QueueEntry QueueEntry::decode(const KeyedValue& value)
{
    const std::string& idText = value.at("id").asString();
    // An id text that does not parse throws DecodingError::dataCorrupted before the track or the
    // flag is read.
    std::optional<Uuid> id = Uuid::fromString(idText);
    if (!id) {
        throw DecodingError::dataCorrupted("Attempted to decode UUID from invalid UUID string.");
    }
    return QueueEntry{*id, Track::decode(value.at("track")), value.at("isUserQueued").asBool()};
}

} // namespace qf

std::size_t std::hash<qf::QueueEntry>::operator()(const qf::QueueEntry& entry) const
{
    // The hash folds in id, track and the user-queued flag in that order.
    std::size_t seed = qf::Hashing::of(entry.id);
    qf::Hashing::combine(seed, qf::Hashing::of(entry.track));
    qf::Hashing::combine(seed, entry.isUserQueued);
    return seed;
}
