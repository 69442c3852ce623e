#pragma once

#include "app/ui/frame/FrameAutosave.h"

#include <QLabel>
#include <QObject>
#include <QWidget>

namespace qf {

class AppStore;

// The mini player: a small floating panel that shows what is playing. Its frame is kept under
// "MiniPlayer". Main thread only.
class MiniPlayerController : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 340;
    static constexpr int height = 84;

    explicit MiniPlayerController(AppStore& store, QObject* parent = nullptr);

    // Hides a visible panel; shows a hidden one at its saved frame (or near the top right).
    void toggle();
    // Brings the content up to date with the store's playback.
    void refresh();

    QWidget& panel() { return panel_; }
    QString text() const { return line_->text(); }

private:
    AppStore& store_;
    QWidget panel_;
    QLabel* line_;
    FrameAutosave frame_;
};

} // namespace qf
