#pragma once

#include "core/PlaybackStatus.h"
#include "core/Track.h"

#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;

namespace qf {

class ArtworkView;
class ElidedLabel;
class IconButton;
class NotchCard;
class NotchModel;
class PlayingMark;
class UiStore;

// What the notch player draws: the black shape and, while a track is current, either the band
// (the cover left of the housing, the playing mark right of it) or the open card below it (cover,
// title, play/pause and next). The two cross-fade as the shape opens and closes. The card is the way
// back to the main window (NotchCard).
class NotchPlayerView : public QWidget {
    Q_OBJECT

public:
    NotchPlayerView(UiStore& store, NotchModel& model, QWidget* parent = nullptr);

    // Follows the shape between collapsed (0) and expanded (1).
    void setProgress(double progress);
    // Brings the content up to date with the playback state; nothing happens when what it shows is unchanged.
    void refresh();

    const QString& title() const;
    IconButton& playPause() const { return *playPause_; }
    PlayingMark& mark() const { return *mark_; }
    QWidget& band() const { return *band_; }
    NotchCard& card() const { return *card_; }

signals:
    // The card was pressed: the way back to the main window.
    void showMainRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Slice {
        std::optional<Track> current;
        PlaybackStatus status = PlaybackStatus::stopped;
        bool operator==(const Slice&) const = default;
    };

    void layOut();

    UiStore& store_;
    NotchModel& model_;
    std::optional<Slice> shown_;
    double progress_ = 0;
    QWidget* band_;
    QGraphicsOpacityEffect* bandOpacity_;
    ArtworkView* bandArtwork_;
    PlayingMark* mark_;
    NotchCard* card_;
    QGraphicsOpacityEffect* cardOpacity_;
    ArtworkView* cardArtwork_;
    ElidedLabel* titleLabel_;
    IconButton* playPause_;
};

} // namespace qf
