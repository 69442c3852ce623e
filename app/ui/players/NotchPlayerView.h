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
class NotchModel;
class PlayingMark;
class UiStore;

// What the notch player draws: the black shape and, while a track is current, either the band
// (the cover left of the housing, the playing mark right of it) or the open card below it (cover,
// title, play/pause and next). The two cross-fade as the shape opens and closes. A click on the card
// away from its buttons asks for the main window.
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
    QWidget& card() const { return *card_; }

signals:
    // The card was clicked outside its buttons: the way back to the main window.
    void showMainRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    QWidget* card_;
    QGraphicsOpacityEffect* cardOpacity_;
    ArtworkView* cardArtwork_;
    ElidedLabel* titleLabel_;
    IconButton* playPause_;
};

} // namespace qf
