#pragma once

#include "core/PlaybackStatus.h"
#include "core/Track.h"

#include <QWidget>

#include <optional>

namespace qf {

class HeartButton;
class IconButton;
class NowPlayingSummary;
class PlayPauseButton;
class ProgressLine;
class RoutePicker;
class UiStore;

// The bar across the bottom of the main window, 56 high on the canvas: what is playing (a click
// opens Now Playing), previous / play-pause / next, the progress line, the heart for Apple Music
// tracks and the output picker. Pointing at play/pause asks the store to stage the likely next
// tracks.
class TransportBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 56;

    explicit TransportBar(UiStore& store, QWidget* parent = nullptr);

    // Brings the bar up to date with the store's state, changing only what changed.
    void refresh();

    NowPlayingSummary& summary() const { return *summary_; }
    IconButton& previousButton() const { return *previous_; }
    PlayPauseButton& playPauseButton() const { return *playPause_; }
    IconButton& nextButton() const { return *next_; }
    ProgressLine& progressLine() const { return *progress_; }
    // Shown only for a current track that is not a local file.
    HeartButton& heartButton() const { return *heart_; }
    RoutePicker& routePicker() const { return *routePicker_; }

private:
    UiStore& store_;
    NowPlayingSummary* summary_;
    QWidget* cluster_;
    IconButton* previous_;
    PlayPauseButton* playPause_;
    IconButton* next_;
    ProgressLine* progress_;
    HeartButton* heart_;
    RoutePicker* routePicker_;
    // What the last refresh showed.
    std::optional<Track> shownTrack_;
    std::optional<PlaybackStatus> shownStatus_;
};

} // namespace qf
