#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace qf {

// The handle of one asynchronous main-thread task: it can be cancelled (cooperatively: the task
// checks after its sleeps and awaited requests) and awaited until the task has ended. The handle
// exists before the task's body runs, so it can be stored first.
class TaskHandle {
public:
    using Body = std::function<QCoro::Task<>(TaskHandle)>;

    // Starts body in a later pass of the main event loop; tasks started one after another begin
    // in that order. Exceptions end the task quietly: effect tasks report only through actions.
    static TaskHandle launch(Body body);

    void cancel() const;
    bool isCancelled() const;
    bool isFinished() const;

    // Completes when the task has ended (at once when it already has).
    QCoro::Task<> finished() const;

    // Sleeps on the monotonic clock; a cancellation ends the sleep early and is not an error.
    QCoro::Task<> sleep(std::chrono::milliseconds duration) const;

private:
    class State;
    TaskHandle();

    std::shared_ptr<State> state_;
};

class TaskHandle::State : public QObject {
    Q_OBJECT

public:
    bool cancelled = false;
    bool finished = false;

signals:
    void cancelRequested();
    void ended();
};

} // namespace qf
