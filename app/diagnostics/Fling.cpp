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

#include <sys/timerfd.h>
#include <unistd.h>

namespace qf {

Fling::Fling(QAbstractScrollArea& scroll) : scroll_(&scroll) {}

Fling::~Fling()
{
    stopClock();
}

QCoro::Task<std::vector<double>> Fling::run(double seconds)
{
    waiting_ = true;
    end_ = seconds + RunLoopPass::uptime();
    clock_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    itimerspec every{};
    every.it_interval.tv_nsec = frameMilliseconds * 1'000'000L;
    every.it_value = every.it_interval;
    clockStart_ = RunLoopPass::uptime();
    // A clock that cannot start gives no frames: the watchdog below ends the run.
    if (clock_ >= 0 && timerfd_settime(clock_, 0, &every, nullptr) == 0) {
        tickNotifier_ = new QSocketNotifier(clock_, QSocketNotifier::Read, this);
        connect(tickNotifier_, &QSocketNotifier::activated, this, &Fling::tick);
    }
    QTimer::singleShot(watchdogMilliseconds, this, [this] {
        if (intervals_.empty() && waiting_) {
            stop();
        }
    });
    co_await qCoro(this, &Fling::finished);
    co_return intervals_;
}

void Fling::step(double now)
{
    if (warmUntil_ == 0) {
        warmUntil_ = now + warmUpSeconds;
        end_ += warmUpSeconds;
    }
    if (now < warmUntil_) {
        return;
    }
    if (last_ > 0) {
        intervals_.push_back((now - last_) * 1000);
        Signposter::shared().emitEvent("Scroll frame");
    }
    const double dt = last_ > 0 ? now - last_ : 0;
    last_ = now;
    if (scroll_) {
        QScrollBar& bar = *scroll_->verticalScrollBar();
        const double maxY = std::max(bar.maximum(), 0);
        double y = bar.value() + dt * direction_ * pixelsPerSecond;
        if (y >= maxY || y <= 0) {
            direction_ = -direction_;
            y = std::clamp(y, 0.0, maxY);
        }
        bar.setValue(static_cast<int>(std::lround(y)));
        scroll_->viewport()->repaint();
    }
    if (now >= end_) {
        stop();
    }
}

void Fling::tick()
{
    std::uint64_t passed = 0;
    if (read(clock_, &passed, sizeof passed) == static_cast<ssize_t>(sizeof passed)) {
        ticked(passed);
    }
}

void Fling::ticked(std::uint64_t passed)
{
    ticks_ += passed;
    step(clockStart_ + static_cast<double>(ticks_) * frameMilliseconds / 1000);
}

void Fling::stopClock()
{
    // Stopped from within its own tick: the notifier goes once that tick is over.
    if (tickNotifier_) {
        tickNotifier_->setEnabled(false);
        tickNotifier_->deleteLater();
        tickNotifier_ = nullptr;
    }
    if (clock_ >= 0) {
        close(clock_);
        clock_ = -1;
    }
}

void Fling::stop()
{
    stopClock();
    if (waiting_) {
        waiting_ = false;
        emit finished();
    }
}

} // namespace qf
