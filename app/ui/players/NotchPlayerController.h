#pragma once

#include "core/PlaybackState.h"

#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <optional>

namespace qf {

class AppStore;

// The notch player: a borderless panel at the top centre of the main screen that never takes the
// focus and shows what is playing while there is a current track. Main thread only.
class NotchPlayerController : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 360;
    static constexpr int height = 32;

    explicit NotchPlayerController(AppStore& store, QObject* parent = nullptr);

    void playbackChanged(const PlaybackState& state);

    QWidget& panel() { return panel_; }
    QString text() const { return line_->text(); }
    // Follows the main screen; the delegate disconnects it when the notch player is switched off.
    std::optional<QMetaObject::Connection> screenObserver;

private:
    void place();

    QWidget panel_;
    QLabel* line_;
};

} // namespace qf
