#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace qf {

// One running Quillfern per session: the first launch owns a well-known name on the session bus,
// and a later launch asks that owner to come to the front instead of racing it on the snapshot.
// Without a session bus every launch starts normally.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tolvane.quillfern.Application")

public:
    static constexpr const char* defaultServiceName = "com.tolvane.quillfern";

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QString serviceName = QString::fromLatin1(defaultServiceName), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process may start: it now owns the name, or there is no bus. False when another
    // process owns it; that process has then been asked to activate.
    bool claim();

public slots:
    // Called over the bus by a later launch.
    Q_SCRIPTABLE void Activate();

signals:
    void activationRequested();

private:
    QDBusConnection bus_;
    QString serviceName_;
    bool ownsName_ = false;
};

} // namespace qf
