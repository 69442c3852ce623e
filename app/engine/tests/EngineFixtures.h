#pragma once

#include "app/data/MusicService.h"
#include "app/engine/MusicKitEngine.h"
#include "app/engine/PlaybackEngine.h"
#include "core/Track.h"
#include "core/Url.h"
#include "platform/musickit/ApplicationMusicPlayer.h"
#include "platform/musickit/ManualPlayerClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qf::testing {

// A player of its own on a clock moved by hand, with a signposter that records nothing: what an
// engine under test plays through instead of the shared ones.
struct ManualPlayer {
    explicit ManualPlayer(ApplicationMusicPlayer::Options playerOptions = {})
        : player(onManualClock(std::move(playerOptions)))
    {}

    MusicKitEngine::Options engineOptions()
    {
        MusicKitEngine::Options options;
        options.player = &player;
        options.signposter = &signposter;
        return options;
    }

    ApplicationMusicPlayer player;
    Signposter signposter{""};

private:
    static ApplicationMusicPlayer::Options onManualClock(ApplicationMusicPlayer::Options options)
    {
        options.clock = std::make_shared<ManualPlayerClock>();
        return options;
    }
};

struct Outcome {
    std::optional<EngineReport> report;
    std::exception_ptr error;
};

inline QCoro::Task<Outcome> attempt(PlaybackEngine& engine, EngineCommand command)
{
    Outcome outcome;
    try {
        outcome.report = co_await engine.perform(std::move(command));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

inline std::string failureText(const Outcome& outcome)
{
    try {
        if (outcome.error) {
            std::rethrow_exception(outcome.error);
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

inline Outcome run(PlaybackEngine& engine, EngineCommand command)
{
    return QCoro::waitFor(attempt(engine, std::move(command)));
}

// The report of a command that is to succeed; a failure fails the test and gives an empty report.
inline EngineReport perform(PlaybackEngine& engine, EngineCommand command)
{
    Outcome outcome = run(engine, std::move(command));
    if (outcome.error) {
        ADD_FAILURE() << failureText(outcome);
        return {};
    }
    return *outcome.report;
}

// Runs events until `done`, for at most a minute.
template <typename Done> bool spinUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Stands in for the music engine's timer: it keeps each check with its delay and runs it only when
// the test says, so no wait depends on the machine's speed.
struct ManualSchedule {
    struct Armed {
        std::chrono::milliseconds delay;
        std::function<void()> check;
    };

    MusicKitEngine::Schedule function()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> check) {
            armed.push_back({delay, std::move(check)});
        };
    }

    // Runs the checks armed so far, oldest first.
    void runAll()
    {
        for (Armed& due : std::exchange(armed, {})) {
            due.check();
        }
    }

    std::vector<Armed> armed;
};

inline Track catalogTrack(const std::string& id, double duration = 10)
{
    return Track(ItemRef::catalog(id), "Song " + id, "Artist", "Album", duration);
}

inline Track libraryTrack(const std::string& id, double duration = 10)
{
    return Track(ItemRef::library("i." + id), "Song " + id, "Artist", "Album", duration);
}

// Resolves every catalog and library track to a song named after it, except the unresolvable
// ones and local files; counts its requests, and those it has answered.
class FakeMusicService : public MusicService {
public:
    FakeMusicService() : MusicService(std::nullopt, {}) {}

    QCoro::Task<std::vector<std::pair<Track, Song>>> songs(std::vector<Track> tracks) override
    {
        requests.push_back(tracks.size());
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
        std::vector<std::pair<Track, Song>> resolved;
        for (const Track& track : tracks) {
            if (track.ref().isLocal() || unresolvable.count(track.title()) != 0) {
                continue;
            }
            Song song;
            const auto alias = sameSong.find(track.title());
            song.id = {alias != sameSong.end() ? QString::fromStdString(alias->second)
                                               : QString::fromUtf8(track.title())};
            song.title = QString::fromUtf8(track.title());
            song.artistName = QString::fromUtf8(track.artist());
            song.duration = track.duration();
            resolved.emplace_back(track, song);
        }
        ++answered;
        co_return resolved;
    }

    QCoro::Task<std::vector<Track>> tracks(Collection) override { co_return collectionTracks; }

    QCoro::Task<std::optional<QueueSource>> queueSource(Collection collection) override
    {
        if (collection.kind() == ItemKind::artist) {
            co_return std::nullopt;
        }
        Album album;
        album.id = {QString::fromUtf8(collection.title())};
        album.title = QString::fromUtf8(collection.title());
        co_return QueueSource(album);
    }

    std::vector<std::size_t> requests;
    std::size_t answered = 0;
    std::set<std::string, std::less<>> unresolvable;
    // Titles whose song carries another identifier.
    std::map<std::string, std::string, std::less<>> sameSong;
    std::chrono::milliseconds delay{0};
    std::vector<Track> collectionTracks;
};

} // namespace qf::testing
