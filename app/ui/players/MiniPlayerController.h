#pragma once

#include "app/ui/frame/AppUiStore.h"
#include "app/ui/frame/ToolWindow.h"

#include <QObject>
#include <QRect>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace qf {

class AppStore;
class MiniPlayerView;
class SkinLibrary;
class SkinnedPlayerView;

// The mini player: a small panel without a title bar that stays above other windows and on every
// workspace without taking the focus, and controls playback and leads back to the main window, in the plain style or,
// while a skin is in use, as the classic skinned window. The frame of the face shown is kept under "MiniPlayer", also
// when the face changes while the panel is hidden. Main thread only.
class MiniPlayerController : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 340;
    static constexpr int height = 84;
    // Where the panel first appears: its bottom-left corner this far from the right and top edges
    // of the screen's available area.
    static constexpr int defaultRightInset = 360;
    static constexpr int defaultTopInset = 110;

    explicit MiniPlayerController(AppStore& store, QObject* parent = nullptr);
    MiniPlayerController(AppStore& store, SkinLibrary& skins, QObject* parent = nullptr);

    // Hides a visible panel; shows a hidden one at its saved frame (or near the top right).
    void toggle();
    // Puts the face for the skin in use into the panel and sizes it.
    void refresh();

    QWidget& panel() { return panel_; }
    MiniPlayerView& plain() const { return *plain_; }
    // The skinned face, while a skin is in use.
    SkinnedPlayerView* skinned() const { return skinned_; }
    // The frame kept for the next opening, if any.
    static std::optional<QRect> savedFrame();

signals:
    // The user closed the panel (it is hidden, not destroyed).
    void closed();
    // The user asked from either face for the main window.
    void showMainRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Swaps between the framed plain face and the borderless skinned one, shaped by the skin's mask.
    void showFace(SkinnedPlayerView* skinned);
    // Puts the panel at the kept frame's bottom-left corner, inside a screen; false when none is kept.
    bool restoreFrame();
    void saveFrame();

    SkinLibrary& skins_;
    AppUiStore uiStore_;
    ToolWindow panel_;
    QStackedLayout* faces_;
    MiniPlayerView* plain_;
    SkinnedPlayerView* skinned_ = nullptr;
};

} // namespace qf
