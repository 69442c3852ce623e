#pragma once

#include "app/ui/frame/AppUiStore.h"
#include "app/ui/frame/FrameAutosave.h"

#include <QLabel>
#include <QObject>
#include <QWidget>

namespace qf {

class AppStore;
class SkinLibrary;
class SkinnedPlayerView;

// The mini player: a small floating panel that shows what is playing, as the classic skinned
// window while a skin is in use. Its frame is kept under "MiniPlayer". Main thread only.
class MiniPlayerController : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 340;
    static constexpr int height = 84;

    explicit MiniPlayerController(AppStore& store, QObject* parent = nullptr);
    MiniPlayerController(AppStore& store, SkinLibrary& skins, QObject* parent = nullptr);

    // Hides a visible panel; shows a hidden one at its saved frame (or near the top right).
    void toggle();
    // Brings the content up to date with the store's playback and the skin in use.
    void refresh();

    QWidget& panel() { return panel_; }
    QString text() const { return line_->text(); }
    // The skinned face, while a skin is in use.
    SkinnedPlayerView* skinned() const { return skinned_; }

private:
    // Swaps between the framed plain face and the borderless skinned one, shaped by the skin's mask.
    void showFace(SkinnedPlayerView* skinned);

    AppStore& store_;
    SkinLibrary& skins_;
    AppUiStore uiStore_;
    QWidget panel_;
    QLabel* line_;
    SkinnedPlayerView* skinned_ = nullptr;
    FrameAutosave frame_;
};

} // namespace qf
