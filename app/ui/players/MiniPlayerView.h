#pragma once

#include "core/Track.h"

#include <QWidget>

#include <optional>

class QMenu;

namespace qf {

class ArtworkView;
class ElidedLabel;
class IconButton;
class SkinLibrary;
class UiStore;

// The mini player's plain face: the cover, the title and artist, previous, play/pause and next,
// a menu that picks a classic skin, goes back to this style or brings the main window back, and a
// close button. Redraws from the store.
class MiniPlayerView : public QWidget {
    Q_OBJECT

public:
    MiniPlayerView(UiStore& store, SkinLibrary& skins, QWidget* parent = nullptr);

    // Brings the face up to date with the playback state; nothing happens when what it shows is unchanged.
    void refresh();

    const QString& title() const;
    const QString& artist() const;
    IconButton& playPause() const { return *playPause_; }
    ArtworkView& artwork() const { return *artwork_; }
    // Filled each time it opens, since its items depend on the skin in use.
    QMenu& options() const { return *options_; }
    IconButton& closeButton() const { return *close_; }

signals:
    void showMainRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Slice {
        std::optional<Track> current;
        bool playing = false;
        bool operator==(const Slice&) const = default;
    };

    void fillOptions();

    UiStore& store_;
    SkinLibrary& skins_;
    std::optional<Slice> shown_;
    ArtworkView* artwork_;
    ElidedLabel* titleLabel_;
    ElidedLabel* artistLabel_;
    IconButton* playPause_;
    IconButton* close_;
    QMenu* options_;
};

} // namespace qf
