#pragma once

#include "app/ui/frame/IconButton.h"
#include "core/Track.h"

#include <optional>

class QMenu;

namespace qf {

class UiStore;

// Marks the current Apple Music track as loved. A click on a track that is not loved loves it;
// a click on a loved one opens a menu that can take the love back.
class HeartButton : public IconButton {
    Q_OBJECT

public:
    explicit HeartButton(UiStore& store, QWidget* parent = nullptr);

    // The track the button stands for, and whether it is loved, from the store.
    void refresh(const Track& track);
    const std::optional<Track>& track() const { return track_; }
    bool isLoved() const;

    // The menu of a loved heart, absent until the first click on one.
    QMenu* menu() const { return menu_; }

private:
    void clicked();

    UiStore& store_;
    std::optional<Track> track_;
    QMenu* menu_ = nullptr;
};

} // namespace qf
