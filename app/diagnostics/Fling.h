#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

class QAbstractScrollArea;
class QSocketNotifier;

namespace qf {

// Drives one scroll view once, as a fast fling: from a frame clock ticking every 8 ms it moves the
// view 6000 pixels a second, bouncing between the top and the bottom, and repaints it each tick.
// It records the time between frames after a warm-up of 0.25 s. The clock is the kernel's own
// timer, which the event loop watches like a socket, and a frame's time is that of the clock's
// latest tick, as a display's frame clock stamps each frame with its refresh rather than with the
// moment the application woke for it: ticks that pass while a frame is still being handled make no
// frames of their own, so a paint that holds the thread past a tick shows as an interval of two
// ticks or more, while a wake-up a little late for its tick does not count against the frame.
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
    // The clock has ticked `passed` times since it was last read: one frame, at the latest tick's
    // time counted from the clock's start.
    void ticked(std::uint64_t passed);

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
    // The clock's file descriptor while it runs, else -1; when it started and how often it has
    // ticked since.
    int clock_ = -1;
    double clockStart_ = 0;
    std::uint64_t ticks_ = 0;
    QSocketNotifier* tickNotifier_ = nullptr;
};

} // namespace qf
