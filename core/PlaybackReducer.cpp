/*
 * Turns playback actions into changes of the shared playback state and into engine commands. Most
 * handlers first update the queue through QueueRules, then send a command, a queue sync or a load.
 * issue stamps each command with a freshly raised generation, and reports or failures carrying an
 * older generation are dropped, so answers to superseded commands cannot overwrite newer state.
 * apply reconciles an accepted report with the local queue, moving entries between history and up
 * next to match the track the engine says it is on.
 */
#include "core/PlaybackReducer.h"

#include "core/QueueRules.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qf {

namespace {

// Returns the entries' tracks in queue order, the form the engine commands carry.
std::vector<Track> tracksOf(const std::vector<QueueEntry>& entries)
{
    std::vector<Track> tracks;
    tracks.reserve(entries.size());
    for (const QueueEntry& entry : entries) {
        tracks.push_back(entry.track);
    }
    return tracks;
}

// Builds one new entry per track in [first, last), in order, each made by QueueRules::freshEntry
// with false and a draw from `random`.
std::vector<QueueEntry> freshContextEntries(std::vector<Track>::const_iterator first,
                                            std::vector<Track>::const_iterator last, RandomEngine& random)
{
    std::vector<QueueEntry> entries;
    entries.reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) {
        entries.push_back(QueueRules::freshEntry(*first, false, random));
    }
    return entries;
}

// Matches by ref alone, so an entry matches a reported track even when their other fields differ.
bool sameRef(const QueueEntry& entry, const Track& track)
{
    return entry.track.ref() == track.ref();
}

} // namespace

// The generation is raised before sending, so each command carries a higher number than any before
// it: from 7 this sends 8, and a later report tagged 7 is ignored.
std::vector<Effect> PlaybackReducer::issue(EngineCommand command)
{
    ++state_.playback.generation;
    return {Effect::Engine{std::move(command), state_.playback.generation}};
}

std::vector<Effect> PlaybackReducer::syncQueue()
{
    return issue(EngineCommand::SyncUpNext{tracksOf(state_.playback.upNext)});
}

// With no current track there is nothing to load; otherwise the engine gets the current track
// together with up next.
std::vector<Effect> PlaybackReducer::loadCurrent()
{
    const PlaybackState& playback = state_.playback;
    if (!playback.current) {
        return {};
    }
    return issue(EngineCommand::Load{*playback.current, tracksOf(playback.upNext), true});
}

// The negative check runs before the unsigned cast, so the cast cannot wrap: with 3 tracks, at = 3
// or at = -1 gives no effects.
std::vector<Effect> PlaybackReducer::play(std::vector<Track> tracks, std::int64_t at,
                                          const std::optional<Collection>& context)
{
    // A rejected index changes nothing; reloading the current track would restart its audio.
    if (at < 0 || static_cast<std::uint64_t>(at) >= tracks.size()) {
        return {};
    }
    QueueRules::start(state_.playback, std::move(tracks), at, context, now_, random_);
    return loadCurrent();
}

std::vector<Effect> PlaybackReducer::operator()(Action::Play&& action)
{
    return play(std::move(action.tracks), action.at, action.context);
}

std::vector<Effect> PlaybackReducer::operator()(Action::ShuffleAll&& action)
{
    // An empty list returns before shuffle is touched, so the user's setting stays as it was.
    if (action.tracks.empty()) {
        return {};
    }
    // The list comes shuffled already; starting with shuffle off keeps its order.
    state_.playback.shuffle = false;
    auto effects = play(std::move(action.tracks), 0, std::nullopt);
    // Shuffle is switched on only after play has built the queue in the given order.
    state_.playback.shuffle = true;
    return effects;
}

std::vector<Effect> PlaybackReducer::operator()(const Action::PlayCollection& action)
{
    PlaybackState& playback = state_.playback;
    // Shuffle is set on both paths, before the cache is consulted, so the engine path records the
    // choice too.
    playback.shuffle = action.shuffled;
    auto cached = state_.collectionTracks->find(action.collection.ref());
    // An empty cached list is treated like a missing one and goes to the engine.
    if (cached != state_.collectionTracks->end() && !cached->second.empty()) {
        const std::vector<Track>& tracks = cached->second;
        std::int64_t at = 0;
        if (action.shuffled) {
            // The list is non-empty here, so size - 1 cannot wrap: 5 tracks draw a start from 0 to
            // 4.
            std::uniform_int_distribution<std::size_t> index(0, tracks.size() - 1);
            at = static_cast<std::int64_t>(index(random_));
        }
        return play(tracks, at, action.collection);
    }
    // The engine picks the first track and the queue itself; its report fills them in.
    playback.context = action.collection;
    // Status shows loading until a report arrives; current and up next stay as they were.
    playback.status = PlaybackStatus::loading;
    return issue(EngineCommand::LoadCollection{action.collection, action.shuffled});
}

std::vector<Effect> PlaybackReducer::operator()(const Action::Seek& action)
{
    PlaybackState& playback = state_.playback;
    if (!playback.current) {
        return {};
    }
    // A duration that is not a finite positive number gives no room to seek in.
    const double duration = playback.length();
    // With a length that is NaN or 0, end is 0 and any seek lands on 0. With a length of 200, a
    // request of -5 clamps to 0 and 250 clamps to 200; a NaN request goes to 0.
    const double end = std::isfinite(duration) && duration > 0 ? duration : 0;
    const double target = std::isnan(action.seconds) ? 0 : std::clamp(action.seconds, 0.0, end);
    playback.position = Position{target, now_, playback.isPlaying() ? 1.0 : 0.0};
    return issue(EngineCommand::Seek{target});
}

std::vector<Effect> PlaybackReducer::operator()(Action::PlayNext&& action)
{
    // With nothing playing, the tracks start a new queue from the first one; an empty list is then
    // rejected by play and gives no effects.
    if (!state_.playback.current) {
        return play(std::move(action.tracks), 0, std::nullopt);
    }
    QueueRules::playNext(state_.playback, action.tracks, random_);
    return syncQueue();
}

std::vector<Effect> PlaybackReducer::operator()(Action::PlayLater&& action)
{
    // Same fallback as PlayNext when nothing is playing.
    if (!state_.playback.current) {
        return play(std::move(action.tracks), 0, std::nullopt);
    }
    QueueRules::playLater(state_.playback, action.tracks, random_);
    return syncQueue();
}

std::vector<Effect> PlaybackReducer::operator()(const Action::RemoveFromQueue& action)
{
    // The whole queue is resent after every removal call, whatever it changed.
    QueueRules::remove(state_.playback, action.id);
    return syncQueue();
}

std::vector<Effect> PlaybackReducer::operator()(const Action::MoveInQueue& action)
{
    QueueRules::move(state_.playback, action.ids, action.toOffset);
    return syncQueue();
}

std::vector<Effect> PlaybackReducer::operator()(const Action::EngineReport& action)
{
    // Reports for the latest command or a later one are applied; reports for superseded commands
    // are dropped without effect.
    if (action.generation >= state_.playback.generation) {
        apply(action.report, state_.playback, random_);
    }
    return {};
}

std::vector<Effect> PlaybackReducer::operator()(const Action::EngineFailed& action)
{
    PlaybackState& playback = state_.playback;
    if (action.generation >= playback.generation) {
        playback.status = PlaybackStatus::paused;
        playback.position.rate = 0;
        playback.error = action.message;
        // The message is both kept with playback and shown as the app's notice.
        state_.notice = action.message;
    }
    return {};
}

std::vector<Effect> PlaybackReducer::operator()(const Action::TogglePlayPause&)
{
    PlaybackState& playback = state_.playback;
    if (!playback.current) {
        return {};
    }
    // Elapsed time is read before the status changes, so pausing and resuming both anchor the
    // position at the same moment.
    const double elapsed = playback.elapsed(now_);
    if (playback.isPlaying()) {
        playback.status = PlaybackStatus::paused;
        playback.position = Position{elapsed, now_, 0};
        return issue(EngineCommand::Pause{});
    }
    playback.status = PlaybackStatus::playing;
    playback.position = Position{elapsed, now_, 1};
    return issue(EngineCommand::Resume{});
}

std::vector<Effect> PlaybackReducer::operator()(const Action::Next&)
{
    if (!state_.playback.current) {
        return {};
    }
    // The queue advances locally at once; apply later reconciles the engine's own report of where
    // it went.
    QueueRules::next(state_.playback, now_, random_);
    return issue(EngineCommand::Next{});
}

std::vector<Effect> PlaybackReducer::operator()(const Action::Previous&)
{
    PlaybackState& playback = state_.playback;
    if (!playback.current) {
        return {};
    }
    // Decided before the rule runs, with the rule's own threshold, so state and engine agree.
    const bool restart = playback.elapsed(now_) > QueueRules::restartThreshold || playback.history.empty();
    QueueRules::previous(playback, now_, random_);
    return issue(EngineCommand::Previous{restart});
}

std::vector<Effect> PlaybackReducer::operator()(const Action::ToggleShuffle&)
{
    PlaybackState& playback = state_.playback;
    const bool wasOn = playback.shuffle;
    playback.shuffle = !wasOn;

    // User-queued entries keep their place and order at the front; only the rest is shuffled or
    // restored.
    std::vector<QueueEntry> user;
    std::vector<QueueEntry> rest;
    for (QueueEntry& entry : playback.upNext) {
        (entry.isUserQueued ? user : rest).push_back(std::move(entry));
    }
    if (!wasOn) {
        // Turning shuffle on reorders only the entries that were not user-queued.
        std::shuffle(rest.begin(), rest.end(), random_);
    } else if (playback.context && playback.current) {
        // Back to context order: what follows the current track in the collection's own list.
        auto cached = state_.collectionTracks->find(playback.context->ref());
        // If the collection's tracks are not cached, or the current track is not among them, the
        // rest keeps its present order.
        if (cached != state_.collectionTracks->end()) {
            const std::vector<Track>& tracks = cached->second;
            auto found = std::find_if(tracks.begin(), tracks.end(),
                                      [&](const Track& track) { return track.ref() == playback.current->ref(); });
            if (found != tracks.end()) {
                // The old rest is dropped and rebuilt from the tracks after the current one: with
                // current at index 2 of 6, entries for 3, 4 and 5 follow.
                rest = freshContextEntries(std::next(found), tracks.end(), random_);
            }
        }
    }
    user.insert(user.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    playback.upNext = std::move(user);

    // Shuffle is toggled even with nothing playing, but then there is no queue to send.
    if (!playback.current) {
        return {};
    }
    return syncQueue();
}

std::vector<Effect> PlaybackReducer::operator()(const Action::CycleRepeat&)
{
    state_.playback.repeatMode = next(state_.playback.repeatMode);
    return issue(EngineCommand::SetRepeat{state_.playback.repeatMode});
}

// Brings the state in line with an engine report. A different reported track is looked for first
// in up next, then in history from the newest end; if found in neither, it is taken as new.
// Status, position and length are then set from the report.
void PlaybackReducer::apply(const EngineReport& report, PlaybackState& playback, RandomEngine& random)
{
    const std::optional<Track>& reported = report.current;
    // Only a track with a different ref from the current one moves the queue; the same track
    // reported again changes no entries.
    if (reported && (!playback.current || reported->ref() != playback.current->ref())) {
        auto& upNext = playback.upNext;
        auto& history = playback.history;
        auto ahead =
            std::find_if(upNext.begin(), upNext.end(), [&](const QueueEntry& e) { return sameRef(e, *reported); });
        // For example, with current X, up next [A, B, C, D] and a report of C, history gains X, A
        // and B, C becomes current and up next is [D].
        if (ahead != upNext.end()) {
            // The engine moved forward: the current track and everything skipped count as played.
            if (playback.current) {
                history.push_back(QueueRules::freshEntry(*playback.current, false, random));
            }
            for (auto skipped = upNext.begin(); skipped != ahead; ++skipped) {
                history.push_back(QueueRules::freshEntry(skipped->track, false, random));
            }
            playback.current = std::move(ahead->track);
            upNext.erase(upNext.begin(), std::next(ahead));
        } else if (auto behind = std::find_if(history.rbegin(), history.rend(),
                                              [&](const QueueEntry& e) { return sameRef(e, *reported); });
                   behind != history.rend()) {
            // The engine moved back, as when a repeated queue goes round: what was played after
            // that entry comes next again, in order, then the track that was current.
            if (playback.current) {
                upNext.insert(upNext.begin(), QueueRules::freshEntry(*playback.current, false, random));
            }
            // behind.base() points one past the found entry, so prev gives that entry itself;
            // searching from the end finds its latest play.
            auto at = std::prev(behind.base());
            std::vector<QueueEntry> again;
            // For example, with history [A, B, C], current X and a report of B, up next starts [C,
            // X, ...], B becomes current and history is [A].
            for (auto played = std::next(at); played != history.end(); ++played) {
                again.push_back(QueueRules::freshEntry(played->track, false, random));
            }
            upNext.insert(upNext.begin(), std::make_move_iterator(again.begin()), std::make_move_iterator(again.end()));
            playback.current = std::move(at->track);
            history.erase(at, history.end());
        } else {
            // For an unknown track, the current one goes to history, and up next is replaced only
            // when the report carries a list.
            if (playback.current) {
                history.push_back(QueueRules::freshEntry(*playback.current, false, random));
            }
            playback.current = *reported;
            if (report.upNext) {
                upNext = freshContextEntries(report.upNext->begin(), report.upNext->end(), random);
            }
        }
    } else if (playback.upNext.empty() && report.upNext && !report.upNext->empty()) {
        playback.upNext = freshContextEntries(report.upNext->begin(), report.upNext->end(), random);
    }

    playback.status = report.status;
    // Status and position always come from the report, with rate 1 only while playing.
    playback.position = Position{report.elapsed, report.date, report.status == PlaybackStatus::playing ? 1.0 : 0.0};
    // A report without a track (the queue ran out) leaves the state's track where it stands, with
    // the length the engine last told of it.
    // A length of 0 is one not known yet (a preview still loading, or one that failed): the length
    // last known of this track stands until the engine tells its own.
    if (report.current && playback.current) {
        const ItemRef& ref = playback.current->ref();
        // For example, a report of 180 seconds stores 180 for this track, and a later report of 0
        // keeps it, because the stored length belongs to this track.
        if (report.length && *report.length > 0) {
            playback.audibleLength = PlaybackState::AudibleLength{ref, *report.length};
        } else if (!report.length || (playback.audibleLength && playback.audibleLength->track != ref)) {
            playback.audibleLength.reset();
        }
    }
    // A report of playing clears any earlier engine error.
    if (report.status == PlaybackStatus::playing) {
        playback.error.reset();
    }
}

} // namespace qf
