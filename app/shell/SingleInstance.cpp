#include "app/shell/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

namespace qf {
namespace {

constexpr const char* objectPath = "/Application";
constexpr int activateTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString serviceName, std::chrono::milliseconds releaseTimeout,
                               QObject* parent)
    : QObject(parent), bus_(std::move(bus)), serviceName_(std::move(serviceName)), releaseTimeout_(releaseTimeout)
{}

SingleInstance::~SingleInstance()
{
    if (ownsName_ && bus_.isConnected()) {
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        bus_.unregisterService(serviceName_);
    }
}

bool SingleInstance::claim()
{
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        return true;
    }
    // When the bus would not answer: better two windows than none.
    if (takeName().value_or(true)) {
        return true;
    }
    const QDBusMessage activate =
        QDBusMessage::createMethodCall(serviceName_, QString::fromLatin1(objectPath),
                                       QStringLiteral("com.tolvane.quillfern.Application"), QStringLiteral("Activate"));
    // Waits with a local event loop, so an owner in this same process can still answer.
    if (bus_.call(activate, QDBus::BlockWithGui, activateTimeoutMs).type() == QDBusMessage::ReplyMessage) {
        return false;
    }
    // An owner that cannot answer may be quitting and would show no window: this launch starts once the name
    // is free. An owner that keeps it is left alone, as one that answers is.
    waitForRelease();
    return takeName().value_or(true);
}

std::optional<bool> SingleInstance::takeName()
{
    // The object is in place before the name is, so a launch that finds the name can always call it.
    const bool exported =
        bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
        serviceName_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        ownsName_ = true;
        return true;
    }
    if (exported) {
        bus_.unregisterObject(QString::fromLatin1(objectPath));
    }
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return false;
}

void SingleInstance::waitForRelease()
{
    QEventLoop loop;
    // Watching before asking, so a release between the two is not missed.
    const QDBusServiceWatcher watcher(serviceName_, bus_, QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(releaseTimeout_, &loop, &QEventLoop::quit);
    if (bus_.interface()->isServiceRegistered(serviceName_).value()) {
        loop.exec();
    }
}

void SingleInstance::Activate()
{
    emit activationRequested();
}

} // namespace qf
