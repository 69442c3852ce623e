#pragma once

#include <QObject>

class QSocketNotifier;

namespace qf {

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit of the event loop, so the quit-time save
// runs as it does when the user quits.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace qf
