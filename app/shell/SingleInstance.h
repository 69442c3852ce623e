#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace qf {

// One running Quillfern per session: the first launch owns a well-known name on the session bus,
// and a later launch asks that owner to come to the front instead of racing it on the snapshot.
// Without a session bus every launch starts normally.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tolvane.quillfern.Application")

public:
    static constexpr const char* defaultServiceName = "com.tolvane.quillfern";

    // How long a launch waits for an owner that did not answer, one that is quitting, to free the name.
    static constexpr std::chrono::milliseconds defaultReleaseTimeout{10000};

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QString serviceName = QString::fromLatin1(defaultServiceName),
                            std::chrono::milliseconds releaseTimeout = defaultReleaseTimeout,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process may start: it now owns the name, or there is no bus. False when another
    // process owns it; that process has then been asked to activate. An owner that does not answer is
    // waited for until it frees the name, for releaseTimeout at most.
    bool claim();

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Activate();

signals:
    void activationRequested();

private:
    // True when this process now owns the name, false when another does, none when the bus did not answer.
    std::optional<bool> takeName();
    void waitForRelease();

    QDBusConnection bus_;
    QString serviceName_;
    std::chrono::milliseconds releaseTimeout_;
    bool ownsName_ = false;
};

} // namespace qf
