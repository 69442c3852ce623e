#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <vector>

class QAbstractScrollArea;
class QSocketNotifier;

namespace qf {

// Drives one scroll view once, as a fast fling: from a frame clock ticking every 8 ms it moves the
// view 6000 pixels a second, bouncing between the top and the bottom, and repaints it each tick.
// It records the time between ticks after a warm-up of 0.25 s, so a slow paint shows as a long
// interval. The clock is the kernel's own timer, which the event loop watches like a socket: a
// main-loop timer wakes up to a whole millisecond late (the event loop waits in milliseconds,
// rounded up), which alone would put one interval in three near 9 ms however fast the frames
// are. Ticks that pass while a frame is still being handled make no frames of their own, as a
// display skips the frames an application misses.
class Fling : public QObject {
    Q_OBJECT

public:
    static constexpr double pixelsPerSecond = 6000;
    static constexpr double warmUpSeconds = 0.25;
    static constexpr int frameMilliseconds = 8;
    // A run whose clock has given no interval by then ends with none.
    static constexpr int watchdogMilliseconds = 3000;

    explicit Fling(QAbstractScrollArea& scroll);
    Fling() = delete;
    ~Fling() override;

    // Runs the clock until the seconds (plus the warm-up) have passed on it; the intervals in
    // milliseconds, in the order measured, or none when the clock never ticked.
    QCoro::Task<std::vector<double>> run(double seconds);
    // One frame, at the monotonic uptime now in seconds.
    void step(double now);

    const std::vector<double>& intervals() const { return intervals_; }

signals:
    void finished();

private:
    void stop();
    void stopClock();
    // Takes the clock's ticks so far and makes one frame of them.
    void tick();

    QPointer<QAbstractScrollArea> scroll_;
    double last_ = 0;
    double direction_ = 1;
    std::vector<double> intervals_;
    // Whether run() waits for finished(); whoever ends the run clears it, so it ends once.
    bool waiting_ = false;
    double end_ = 0;
    double warmUntil_ = 0;
    // The clock's file descriptor while it runs, else -1.
    int clock_ = -1;
    QSocketNotifier* ticks_ = nullptr;
};

} // namespace qf
