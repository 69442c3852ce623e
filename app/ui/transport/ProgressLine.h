#pragma once

#include "app/ui/transport/ProgressReading.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace qf {

class UiStore;

// The elapsed and remaining time around a thin position bar. A click on the bar seeks; the arrow
// keys (and assistive technologies) step the position by 10 s. While the track plays the line
// redraws once a second from a clock of its own, and only while it is shown; the store's state
// does not change with that clock.
class ProgressLine : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<double()>;

    // How far the keys and assistive technologies move the position, in seconds.
    static constexpr double step = 10;

    // `clock` gives the current date; the system's when absent.
    explicit ProgressLine(UiStore& store, QWidget* parent = nullptr, Clock clock = {});

    // Brings the line up to date with the store's state.
    void refresh();

    const ProgressReading& reading() const { return reading_; }
    bool isTicking() const { return ticker_.isActive(); }
    // The position bar, in the line's coordinates.
    QRect barRect() const;

    // Seek 10 s on or back from what the line shows.
    void increment();
    void decrement();
    // Seeks to `time` in seconds; the store clamps it to the track.
    void seek(double time);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool isPlaying() const;
    void updateTicking();
    void tick();
    void reread();

    UiStore& store_;
    Clock clock_;
    // The line's own clock, moved on by the ticker while playing.
    double now_;
    QTimer ticker_;
    ProgressReading reading_;
};

} // namespace qf
