#pragma once

#include "app/ui/players/NotchHostView.h"
#include "app/ui/players/NotchModel.h"
#include "app/ui/players/ScreenChanges.h"
#include "core/PlaybackState.h"

#include <QMetaObject>
#include <QObject>

#include <optional>

namespace qf {

class NotchPlayerView;
class UiStore;

// The notch player: a black band at the top centre of the screen, around the camera housing where
// there is one and just below the top bar otherwise, that opens into a small card while the
// pointer is over it. Shown while a track is current. Main thread only.
class NotchPlayerController : public QObject {
    Q_OBJECT

public:
    explicit NotchPlayerController(UiStore& store, QObject* parent = nullptr);

    // Shows the panel when a track is current; otherwise closes the card and hides it.
    void playbackChanged(const PlaybackState& state);

    NotchHostView& panel() { return panel_; }
    NotchModel& model() { return model_; }
    NotchPlayerView& view() const { return *view_; }
    // Places the panel again on every change of the screens; the delegate disconnects it when the
    // notch player is switched off.
    std::optional<QMetaObject::Connection> screenObserver;

signals:
    // A click on the card: the main window is wanted, however it was closed.
    void showMainRequested();

private:
    void place();

    UiStore& store_;
    NotchModel model_;
    NotchHostView panel_;
    NotchPlayerView* view_;
    ScreenChanges screens_;
};

} // namespace qf
