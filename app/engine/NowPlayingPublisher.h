#pragma once

#include "core/Action.h"
#include "core/ArtworkRef.h"
#include "core/PlaybackState.h"
#include "platform/mpris/NowPlayingCenter.h"

#include <QImage>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// Mirrors the playback state into the desktop's now-playing information and turns the
// desktop's media commands into store actions. Main thread only; nothing reaches the desktop
// before start().
class NowPlayingPublisher : public QObject {
    Q_OBJECT

public:
    // What the publisher needs of the store.
    struct StoreAccess {
        std::function<bool()> isPlaying;
        std::function<void(Action)> send;
    };
    // Loads an image no larger than maxPixels on its longer side; no image on any failure.
    using ArtworkSource = std::function<QCoro::Task<std::optional<QImage>>(QUrl url, int maxPixels)>;
    // Now, in seconds since 2001.
    using Clock = std::function<double()>;

    static constexpr int artworkPixels = 600;

    NowPlayingPublisher(NowPlayingCenter& center, ArtworkSource artworkSource, Clock clock, QObject* parent = nullptr);

    void start(StoreAccess store);
    void update(const PlaybackState& state);

    bool started() const { return started_; }
    const std::optional<std::string>& artworkKey() const { return artworkKey_; }

private:
    void on(RemoteCommand command, std::function<std::vector<Action>(const RemoteCommandEvent&)> decide);
    // Pauses and goes back to the start; the track then shows as stopped until it plays again.
    void stop();
    void loadArtwork(const std::optional<ArtworkRef>& ref);
    QCoro::Task<> fetchArtwork(QUrl url, std::string key);

    NowPlayingCenter& center_;
    ArtworkSource artworkSource_;
    Clock clock_;
    StoreAccess store_;
    std::optional<std::string> artworkKey_;
    std::optional<QImage> artwork_;
    // As the last update left them: the repeat and shuffle a change is asked against.
    RepeatMode repeatMode_ = RepeatMode::off;
    bool shuffle_ = false;
    bool started_ = false;
    // Set while a stop sends its actions; the track they leave standing shows as stopped.
    bool stopping_ = false;
    std::optional<ItemRef> stoppedTrack_;
};

} // namespace qf
