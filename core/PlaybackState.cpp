/*
 * Works out how long the current track plays and how far into it playback is, and converts the
 * state to and from a KeyedValue tree and a hash. length() uses the audible length only when it is
 * tagged with the current track, and elapsed() clamps the clock's reading to that length. Encoding
 * writes every field except audibleLength, so decode leaves it empty. The hash, unlike the
 * encoding, does include audibleLength.
 */
#include "core/PlaybackState.h"

#include "core/Hashing.h"
#include "core/KeyedLists.h"

#include <cmath>

namespace qf {

double PlaybackState::length() const
{
    if (!current) {
        return 0;
    }
    // The ref check stops a length reported for an earlier track from applying to one made current
    // since then.
    if (audibleLength && audibleLength->track == current->ref()) {
        return audibleLength->seconds;
    }
    return current->duration();
}

double PlaybackState::elapsed(double now) const
{
    double value = position.elapsed(now);
    if (!current) {
        return value;
    }
    // Example: with length 30 a reading of 42 gives 30; with length -5, min gives -5 and max then
    // raises it to 0.
    double duration = length();
    if (std::isnan(duration)) {
        return value; // an unknown length caps nothing
    }
    // A negative duration must not yield a negative elapsed time.
    return std::max(0.0, std::min(duration, value));
}

KeyedValue PlaybackState::encode() const
{
    // Optional fields are set only when present, so decode looks them up with find while the
    // required ones use at.
    KeyedValue value = KeyedValue::dictionary({{"status", qf::encode(status)}});
    if (current) {
        value.set("current", current->encode());
    }
    if (context) {
        value.set("context", context->encode());
    }
    // Both lists are always written, even when empty, which lets decode read them without a
    // presence check.
    value.set("upNext", KeyedLists::encode(upNext));
    value.set("history", KeyedLists::encode(history));
    value.set("position", position.encode());
    value.set("shuffle", shuffle);
    value.set("repeatMode", qf::encode(repeatMode));
    value.set("generation", generation);
    if (error) {
        value.set("error", *error);
    }
    return value;
}

PlaybackState PlaybackState::decode(const KeyedValue& value)
{
    PlaybackState state;
    // Field order does not matter here: each member is read by key, matching the keys encode
    // writes.
    state.status = decodePlaybackStatus(value.at("status"));
    if (const KeyedValue* member = value.find("current")) {
        state.current = Track::decode(*member);
    }
    if (const KeyedValue* member = value.find("context")) {
        state.context = Collection::decode(*member);
    }
    state.upNext = KeyedLists::decode<QueueEntry>(value.at("upNext"));
    state.history = KeyedLists::decode<QueueEntry>(value.at("history"));
    state.position = Position::decode(value.at("position"));
    state.shuffle = value.at("shuffle").asBool();
    state.repeatMode = decodeRepeatMode(value.at("repeatMode"));
    // The saved generation is restored as is, so the numbering of engine commands carries on from
    // it.
    state.generation = value.at("generation").asInteger();
    if (const KeyedValue* member = value.find("error")) {
        state.error = member->asString();
    }
    return state;
}

} // namespace qf

std::size_t std::hash<qf::PlaybackState>::operator()(const qf::PlaybackState& state) const
{
    using qf::Hashing;
    // The seed starts from the status's enum value and each field is folded in, in a fixed order;
    // reals go through Hashing::real and the audible length only when present.
    std::size_t seed = static_cast<std::size_t>(state.status);
    Hashing::combine(seed, Hashing::of(state.current));
    Hashing::combine(seed, Hashing::of(state.context));
    Hashing::combine(seed, Hashing::of(state.upNext));
    Hashing::combine(seed, Hashing::of(state.history));
    Hashing::combine(seed, Hashing::of(state.position));
    Hashing::combine(seed, state.shuffle);
    Hashing::combine(seed, static_cast<std::size_t>(state.repeatMode));
    Hashing::combine(seed, Hashing::of(state.generation));
    if (state.audibleLength) {
        Hashing::combine(seed, Hashing::of(state.audibleLength->track));
        Hashing::combine(seed, Hashing::real(state.audibleLength->seconds));
    }
    Hashing::combine(seed, Hashing::of(state.error));
    return seed;
}
