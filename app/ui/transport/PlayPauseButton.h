#pragma once

#include "app/ui/frame/IconButton.h"
#include "core/PlaybackStatus.h"

namespace qf {

class LoadingSpinner;

// The transport's play/pause button: "pause.fill" while playing, "play.fill" otherwise, and a
// small spinner in place of the symbol while a track loads. Tells when the pointer enters it.
class PlayPauseButton : public IconButton {
    Q_OBJECT

public:
    explicit PlayPauseButton(QWidget* parent = nullptr);

    void setStatus(PlaybackStatus status);
    LoadingSpinner& spinner() const { return *spinner_; }

signals:
    void pointerEntered();

protected:
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LoadingSpinner* spinner_;
};

} // namespace qf
