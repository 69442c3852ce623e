#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <vector>

class QAbstractScrollArea;
class QSocketNotifier;

namespace qf {

// Drives one scroll view once, as a fast fling: from a frame clock ticking every 8 ms it moves the
// view 6000 pixels a second, bouncing between the top and the bottom, and repaints it each tick.
// The clock is the kernel's own timer, which the event loop watches like a socket; ticks that pass
// while a frame is still being handled make no frames of their own.
//
// A frame is timed as the user sees it: it is begun for the clock's latest tick and is due at the
// next one, as a display shows at its next refresh what was drawn after the last; its paint has
// finished when repainting returns, the picture handed to the window system. A frame finished
// after its due tick by any amount is late, and is shown at the first tick after it finished; the
// intervals between the ticks that show frames, in whole ticks, are what the user sees of the
// scrolling's evenness. Before the fling the clock ticks for a second with nothing to do, and how
// late it woke the thread for each tick is kept beside the frames: that is the machine's own timer
// jitter, which late frames may owe to it.
class Fling : public QObject {
    Q_OBJECT

public:
    static constexpr double pixelsPerSecond = 6000;
    static constexpr double warmUpSeconds = 0.25;
    static constexpr int frameMilliseconds = 8;
    static constexpr double clockCheckSeconds = 1;
    // A run whose clock has given no interval by then (after the clock's check) ends with none.
    static constexpr int watchdogMilliseconds = 3000;

    // Monotonic seconds, as RunLoopPass::uptime() gives them.
    using Clock = std::function<double()>;

    // What one run measured, each in measuring order, in milliseconds.
    struct Measurement {
        // Between consecutive ticks that showed a frame, a whole number of ticks.
        std::vector<double> intervals;
        // For every measured frame, how long after its due tick its paint finished: above 0 is late.
        std::vector<double> lateness;
        // How long after its latest tick the idle clock woke the thread.
        std::vector<double> clockLateness;
        bool operator==(const Measurement&) const = default;
    };

    explicit Fling(QAbstractScrollArea& scroll);
    // The same timed by another clock (tests).
    Fling(QAbstractScrollArea& scroll, Clock clock);
    Fling() = delete;
    ~Fling() override;

    // Checks the clock, then runs the fling until `seconds` (plus the warm-up) have passed on the
    // clock; what was measured, or no frames when the clock never ticked.
    QCoro::Task<Measurement> run(double seconds);
    // Moves the view for a frame begun for the tick at `now` (clock seconds) and repaints it;
    // whether the frame is measured (it is past the warm-up).
    bool step(double now);
    // The clock has ticked `passed` times since it was last read: one frame for the latest tick,
    // timed as above, or during the clock's check, its lateness.
    void ticked(std::uint64_t passed);

    const Measurement& measurement() const { return measurement_; }
    const std::vector<double>& intervals() const { return measurement_.intervals; }

signals:
    void finished();

private:
    void stop();
    void stopClock();
    // Takes the clock's ticks so far and makes one frame of them.
    void tick();
    // When the clock's tick of that number was due, in clock seconds.
    double tickTime(std::uint64_t tick) const;

    QPointer<QAbstractScrollArea> scroll_;
    Clock clock_;
    double last_ = 0;
    double direction_ = 1;
    Measurement measurement_;
    // Whether run() waits for finished(); whoever ends the run clears it, so it ends once.
    bool waiting_ = false;
    double end_ = 0;
    double warmUntil_ = 0;
    // The clock's file descriptor while it runs, else -1; when it started, until when it is only
    // checked, how often it has ticked since it started and the last tick that showed a frame (0:
    // none yet).
    int clockDescriptor_ = -1;
    double clockStart_ = 0;
    double checkedUntil_ = 0;
    std::uint64_t ticks_ = 0;
    std::uint64_t shownAt_ = 0;
    QSocketNotifier* tickNotifier_ = nullptr;
};

} // namespace qf
