/*
 * Runs one timed fling over a scroll view. run() starts a kernel timer, and a socket notifier
 * hands each expiry to tick(), which reads the expiry count and passes it to ticked(). For the
 * first second ticked() only records how late the thread woke. After that, step() moves the scroll
 * bar and repaints, and ticked() records each frame's lateness and the interval between ticks that
 * showed frames. stop() closes the clock and emits finished(), which run() awaits; a watchdog
 * stops a run that produced no interval.
 */
#include "app/diagnostics/Fling.h"

#include "app/store/RunLoopPass.h"
#include "platform/signpost/Signposter.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

namespace qf {
namespace {

constexpr long nanosecondsPerSecond = 1'000'000'000L;

} // namespace

// The default clock is the uptime, which the timer's start is meant to match on the monotonic
// clock.
Fling::Fling(QAbstractScrollArea& scroll) : Fling(scroll, &RunLoopPass::uptime) {}

Fling::Fling(QAbstractScrollArea& scroll, Clock clock) : scroll_(&scroll), clock_(std::move(clock)) {}

Fling::~Fling()
{
    stopClock();
}

QCoro::Task<Fling::Measurement> Fling::run(double seconds)
{
    waiting_ = true;
    // The ticks are due at whole periods from the start on the monotonic clock the uptime reads,
    // so their times are known exactly rather than guessed from when they were noticed.
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    clockStart_ = static_cast<double>(start.tv_sec) + static_cast<double>(start.tv_nsec) / 1e9;
    checkedUntil_ = clockStart_ + clockCheckSeconds;
    // The end moves once more in step(), by the warm-up, so the measured part lasts the full
    // `seconds`.
    end_ = checkedUntil_ + seconds;
    itimerspec every{};
    every.it_interval.tv_nsec = frameMilliseconds * 1'000'000L;
    // The first expiry is one period after the start, in absolute time, so tick n is due at start
    // plus n × 8 ms.
    every.it_value = start;
    every.it_value.tv_nsec += every.it_interval.tv_nsec;
    // Carries the nanoseconds over: a start at .995 s plus 8 ms expires first at the next second
    // plus .003 s.
    if (every.it_value.tv_nsec >= nanosecondsPerSecond) {
        every.it_value.tv_nsec -= nanosecondsPerSecond;
        ++every.it_value.tv_sec;
    }
    // Non-blocking, so a read after a notification that has no expiry waiting fails instead of
    // stalling the event loop.
    clockDescriptor_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // A clock that cannot start gives no frames: the watchdog below ends the run.
    if (clockDescriptor_ >= 0 && timerfd_settime(clockDescriptor_, TFD_TIMER_ABSTIME, &every, nullptr) == 0) {
        tickNotifier_ = new QSocketNotifier(clockDescriptor_, QSocketNotifier::Read, this);
        connect(tickNotifier_, &QSocketNotifier::activated, this, &Fling::tick);
    }
    const int checkMilliseconds = static_cast<int>(clockCheckSeconds * 1000);
    // Fires 4 s after the start, at the end of the 1 s check plus the 3 s watchdog, and stops only
    // a run still waiting with no interval.
    QTimer::singleShot(checkMilliseconds + watchdogMilliseconds, this, [this] {
        if (measurement_.intervals.empty() && waiting_) {
            stop();
        }
    });
    // Resumes only when stop() emits finished(), whether at the end, by the watchdog, or never if
    // neither happens.
    co_await qCoro(this, &Fling::finished);
    // A copy: what the fling measured stays readable after the run.
    Measurement measured = measurement_;
    co_return measured;
}

bool Fling::step(double now)
{
    // The warm-up starts at the first frame after the clock check, and the end is pushed back by
    // the same 0.25 s.
    if (warmUntil_ == 0) {
        warmUntil_ = now + warmUpSeconds;
        end_ += warmUpSeconds;
    }
    if (now < warmUntil_) {
        return false;
    }
    // The first measured frame follows the warm-up with last_ still 0, so it moves nothing and
    // emits no signpost.
    if (last_ > 0) {
        Signposter::shared().emitEvent("Scroll frame");
    }
    const double dt = last_ > 0 ? now - last_ : 0;
    last_ = now;
    if (scroll_) {
        QScrollBar& bar = *scroll_->verticalScrollBar();
        const double maxY = std::max(bar.maximum(), 0);
        double y = bar.value() + dt * direction_ * pixelsPerSecond;
        // At either end the direction flips and y is clamped: an overshoot to -30 becomes 0, and
        // the view then moves down.
        if (y >= maxY || y <= 0) {
            direction_ = -direction_;
            y = std::clamp(y, 0.0, maxY);
        }
        bar.setValue(static_cast<int>(std::lround(y)));
        scroll_->viewport()->repaint();
    }
    return true;
}

void Fling::tick()
{
    std::uint64_t passed = 0;
    // The read yields an 8-byte expiry count; a failed or short read, such as EAGAIN, makes no
    // frame.
    if (read(clockDescriptor_, &passed, sizeof passed) == static_cast<ssize_t>(sizeof passed)) {
        ticked(passed);
    }
}

double Fling::tickTime(std::uint64_t tick) const
{
    // For example, tick 3 was due 0.024 s after the clock started.
    return clockStart_ + static_cast<double>(tick) * frameMilliseconds / 1000;
}

void Fling::ticked(std::uint64_t passed)
{
    ticks_ += passed;
    // Frames are begun for the latest due tick, not for when the wake-up was noticed, so skipped
    // ticks make only one frame.
    const double begun = tickTime(ticks_);
    const double woke = clock_();
    if (woke < checkedUntil_) {
        measurement_.clockLateness.push_back((woke - begun) * 1000);
        return;
    }
    if (step(begun)) {
        const double finished = clock_();
        const std::uint64_t due = ticks_ + 1;
        measurement_.lateness.push_back((finished - tickTime(due)) * 1000);
        const auto after =
            static_cast<std::uint64_t>(std::max(std::ceil((finished - clockStart_) * 1000 / frameMilliseconds), 0.0));
        const std::uint64_t shown = std::max(due, after);
        // A frame shown at the same tick as the one before it replaces it unseen.
        if (shownAt_ > 0 && shown > shownAt_) {
            // For example, a frame shown at tick 7 after one at tick 5 adds a 16 ms interval; the
            // first shown frame adds none.
            measurement_.intervals.push_back(static_cast<double>((shown - shownAt_) * frameMilliseconds));
        }
        shownAt_ = std::max(shownAt_, shown);
    }
    // Compared with the due time rather than the wake time, and also checked during the warm-up.
    if (begun >= end_) {
        stop();
    }
}

void Fling::stopClock()
{
    // Stopped from within its own tick: the notifier goes once that tick is over.
    if (tickNotifier_) {
        // Disabled before its deferred deletion, so the notifier cannot fire again on the
        // descriptor about to be closed.
        tickNotifier_->setEnabled(false);
        tickNotifier_->deleteLater();
        tickNotifier_ = nullptr;
    }
    if (clockDescriptor_ >= 0) {
        close(clockDescriptor_);
        clockDescriptor_ = -1;
    }
}

void Fling::stop()
{
    stopClock();
    // Only the first stop emits finished(); later calls just find the clock already closed.
    if (waiting_) {
        waiting_ = false;
        emit finished();
    }
}

} // namespace qf
