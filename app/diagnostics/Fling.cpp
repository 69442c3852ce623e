#include "app/diagnostics/Fling.h"

#include "app/store/RunLoopPass.h"
#include "platform/signpost/Signposter.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>

namespace qf {

Fling::Fling(QAbstractScrollArea& scroll) : scroll_(&scroll) {}

QCoro::Task<std::vector<double>> Fling::run(double seconds)
{
    waiting_ = true;
    end_ = seconds + RunLoopPass::uptime();
    link_ = new QTimer(this);
    link_->setTimerType(Qt::PreciseTimer);
    link_->setInterval(frameMilliseconds);
    connect(link_, &QTimer::timeout, this, [this] { step(RunLoopPass::uptime()); });
    link_->start();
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

void Fling::stop()
{
    if (link_) {
        link_->stop();
    }
    if (waiting_) {
        waiting_ = false;
        emit finished();
    }
}

} // namespace qf
