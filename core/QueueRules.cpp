#include "core/QueueRules.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace qf {

namespace {

std::vector<QueueEntry> freshEntries(const std::vector<Track>& tracks, bool isUserQueued, RandomEngine& random)
{
    std::vector<QueueEntry> entries;
    entries.reserve(tracks.size());
    for (const Track& track : tracks) {
        entries.push_back(QueueRules::freshEntry(track, isUserQueued, random));
    }
    return entries;
}

// Empties a queue list for `count` new entries, keeping its storage unless that is far larger.
void refill(std::vector<QueueEntry>& entries, std::size_t count)
{
    if (entries.capacity() > 2 * count + 64) {
        std::vector<QueueEntry>().swap(entries);
    } else {
        entries.clear();
    }
    entries.reserve(count);
}

} // namespace

Uuid QueueRules::freshId(RandomEngine& random)
{
    // Two whole 64-bit draws: a queue of thousands of tracks needs thousands of ids at once.
    Uuid::Bytes bytes;
    const std::uint64_t halves[2] = {random(), random()};
    std::memcpy(bytes.data(), halves, bytes.size());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

QueueEntry QueueRules::freshEntry(const Track& track, bool isUserQueued, RandomEngine& random)
{
    return QueueEntry{freshId(random), track, isUserQueued};
}

std::size_t QueueRules::leadingUserQueued(const std::vector<QueueEntry>& entries)
{
    auto firstContext =
        std::find_if(entries.begin(), entries.end(), [](const QueueEntry& e) { return !e.isUserQueued; });
    return static_cast<std::size_t>(firstContext - entries.begin());
}

void QueueRules::start(PlaybackState& state, std::vector<Track> tracks, std::int64_t at,
                       const std::optional<Collection>& context, double now, RandomEngine& random)
{
    if (at < 0 || static_cast<std::uint64_t>(at) >= tracks.size()) {
        return;
    }
    const auto chosen = static_cast<std::size_t>(at);

    // Indexes of what follows the chosen track; under repeat all the queue wraps around once.
    std::vector<std::size_t> rest(tracks.size() - chosen - 1);
    std::iota(rest.begin(), rest.end(), chosen + 1);
    if (state.repeatMode == RepeatMode::all) {
        for (std::size_t i = 0; i < chosen; ++i) {
            rest.push_back(i);
        }
    }
    if (state.shuffle) {
        std::shuffle(rest.begin(), rest.end(), random);
    }

    // Each track is moved into its one place; only tracks wrapped under repeat all stand twice. The
    // old queue's storage is reused: its memory is already mapped, fresh memory would fault page by page.
    refill(state.upNext, rest.size());
    for (std::size_t index : rest) {
        state.upNext.push_back(
            QueueEntry{freshId(random), index < chosen ? tracks[index] : std::move(tracks[index]), false});
    }
    refill(state.history, chosen);
    for (std::size_t i = 0; i < chosen; ++i) {
        state.history.push_back(QueueEntry{freshId(random), std::move(tracks[i]), false});
    }
    state.current = std::move(tracks[chosen]);
    state.context = context;
    state.status = PlaybackStatus::loading;
    state.position = Position{0, now, 0};
    state.error.reset();
}

void QueueRules::playNext(PlaybackState& state, const std::vector<Track>& tracks, RandomEngine& random)
{
    auto entries = freshEntries(tracks, true, random);
    state.upNext.insert(state.upNext.begin(), std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
}

void QueueRules::playLater(PlaybackState& state, const std::vector<Track>& tracks, RandomEngine& random)
{
    auto entries = freshEntries(tracks, true, random);
    auto at = state.upNext.begin() + static_cast<std::ptrdiff_t>(leadingUserQueued(state.upNext));
    state.upNext.insert(at, std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

void QueueRules::remove(PlaybackState& state, const Uuid& id)
{
    std::erase_if(state.upNext, [&](const QueueEntry& entry) { return entry.id == id; });
}

void QueueRules::move(PlaybackState& state, const std::vector<Uuid>& ids, std::int64_t toOffset)
{
    const std::unordered_set<Uuid> wanted(ids.begin(), ids.end());
    const std::size_t limit = toOffset < 0 ? 0 : std::min(static_cast<std::size_t>(toOffset), state.upNext.size());

    std::vector<QueueEntry> moving;
    std::vector<QueueEntry> remaining;
    remaining.reserve(state.upNext.size());
    std::size_t before = 0; // entries that stay and stand before the drop point
    for (std::size_t i = 0; i < state.upNext.size(); ++i) {
        QueueEntry& entry = state.upNext[i];
        if (wanted.contains(entry.id)) {
            moving.push_back(std::move(entry));
        } else {
            before += i < limit ? 1 : 0;
            remaining.push_back(std::move(entry));
        }
    }
    if (moving.empty()) {
        state.upNext = std::move(remaining);
        return;
    }

    // Landing inside or right after the user's block joins it; landing at the very front with no
    // user block keeps the user flag if any moved entry had it; anywhere else is context.
    const std::size_t userBlock = leadingUserQueued(remaining);
    bool isUserQueued = false;
    if (userBlock > 0) {
        isUserQueued = before <= userBlock;
    } else if (before == 0) {
        isUserQueued = std::any_of(moving.begin(), moving.end(), [](const QueueEntry& e) { return e.isUserQueued; });
    }
    for (QueueEntry& entry : moving) {
        entry.isUserQueued = isUserQueued;
    }
    remaining.insert(remaining.begin() + static_cast<std::ptrdiff_t>(before), std::make_move_iterator(moving.begin()),
                     std::make_move_iterator(moving.end()));
    state.upNext = std::move(remaining);
}

void QueueRules::next(PlaybackState& state, double now, RandomEngine& random)
{
    if (!state.upNext.empty()) {
        if (state.current) {
            state.history.push_back(freshEntry(*state.current, false, random));
        }
        state.current = std::move(state.upNext.front().track);
        state.upNext.erase(state.upNext.begin());
        // A track that is still loading or paused keeps a halted clock.
        state.position = Position{0, now, state.status == PlaybackStatus::playing ? 1.0 : 0.0};
    } else if (state.repeatMode == RepeatMode::one && state.current) {
        state.position = Position{0, now, state.position.rate};
    }
}

void QueueRules::previous(PlaybackState& state, double now, RandomEngine& random)
{
    const double played = state.elapsed(now);
    if (!(played > restartThreshold) && !state.history.empty()) {
        if (state.current) {
            state.upNext.insert(state.upNext.begin(), freshEntry(*state.current, false, random));
        }
        state.current = std::move(state.history.back().track);
        state.history.pop_back();
    }
    state.position = Position{0, now, state.position.rate};
}

} // namespace qf
