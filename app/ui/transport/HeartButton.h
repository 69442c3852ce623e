#pragma once

#include "app/ui/frame/IconButton.h"
#include "core/Track.h"

#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace qf {

class PlaylistMenu;
class UiStore;

// Marks the current Apple Music track as loved. A click on a track that is not loved loves it;
// a click on a loved one opens the add-to-playlist menu with an item that takes the love back.
class HeartButton : public IconButton {
    Q_OBJECT

public:
    explicit HeartButton(UiStore& store, QWidget* parent = nullptr);
    ~HeartButton() override;

    // The track the button stands for, and whether it is loved, from the store.
    void refresh(const Track& track);
    const std::optional<Track>& track() const { return track_; }
    bool isLoved() const;

    // The menu of a loved heart, absent until the first click on one.
    QMenu* menu() const;

private:
    void clicked();

    UiStore& store_;
    std::optional<Track> track_;
    std::unique_ptr<PlaylistMenu> playlists_;
    QAction* unlove_ = nullptr;
};

} // namespace qf
