#include "app/store/TaskHandle.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace qf {
namespace {

// Wakes one sleeper, either when its time is up or when its task is cancelled.
class Waker : public QObject {
    Q_OBJECT
signals:
    void wake();
};

} // namespace

TaskHandle::TaskHandle() : state_(std::make_shared<State>()) {}

TaskHandle TaskHandle::launch(Body body)
{
    TaskHandle handle;
    [](Body body, TaskHandle handle) -> QCoro::Task<> {
        // The body runs in a later pass so that whoever launched it finishes what it was doing
        // (and stores the handle) first.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        try {
            co_await body(handle);
        } catch (...) {
        }
        handle.state_->finished = true;
        emit handle.state_->ended();
    }(std::move(body), handle);
    return handle;
}

void TaskHandle::cancel() const
{
    if (!state_->cancelled) {
        state_->cancelled = true;
        emit state_->cancelRequested();
    }
}

bool TaskHandle::isCancelled() const
{
    return state_->cancelled;
}

bool TaskHandle::isFinished() const
{
    return state_->finished;
}

QCoro::Task<> TaskHandle::finished() const
{
    const std::shared_ptr<State> state = state_;
    if (!state->finished) {
        co_await qCoro(state.get(), &State::ended);
    }
}

QCoro::Task<> TaskHandle::sleep(std::chrono::milliseconds duration) const
{
    const std::shared_ptr<State> state = state_;
    if (state->cancelled) {
        co_return;
    }
    Waker waker;
    QObject::connect(state.get(), &State::cancelRequested, &waker, &Waker::wake);
    QTimer::singleShot(duration, Qt::PreciseTimer, &waker, &Waker::wake);
    co_await qCoro(&waker, &Waker::wake);
}

} // namespace qf

#include "TaskHandle.moc"
