#include "app/diagnostics/Fling.h"

#include "app/store/RunLoopPass.h"
#include "platform/signpost/Signposter.h"

#include <QAbstractScrollArea>
#include <QMetaObject>
#include <QScrollBar>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qf {

Fling::Fling(QAbstractScrollArea& scroll) : scroll_(&scroll) {}

Fling::~Fling() = default;

QCoro::Task<std::vector<double>> Fling::run(double seconds)
{
    waiting_ = true;
    end_ = seconds + RunLoopPass::uptime();
    clock_ = std::jthread([this](std::stop_token stop) { keepTime(std::move(stop)); });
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

void Fling::keepTime(std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    const Clock::duration period = std::chrono::milliseconds(frameMilliseconds);
    Clock::time_point next = Clock::now();
    while (!stop.stop_requested()) {
        // A schedule the thread fell behind resumes at its next step instead of catching up.
        const Clock::time_point now = Clock::now();
        while (next <= now) {
            next += period;
        }
        std::this_thread::sleep_until(next);
        if (stop.stop_requested() || tickPending_.exchange(true)) {
            continue;
        }
        QMetaObject::invokeMethod(
            this,
            [this, stop] {
                tickPending_ = false;
                if (!stop.stop_requested()) {
                    step(RunLoopPass::uptime());
                }
            },
            Qt::QueuedConnection);
    }
}

void Fling::stop()
{
    clock_.request_stop();
    if (waiting_) {
        waiting_ = false;
        emit finished();
    }
}

} // namespace qf
