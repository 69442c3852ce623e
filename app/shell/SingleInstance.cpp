#include "app/shell/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace qf {
namespace {

constexpr const char* objectPath = "/Application";

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString serviceName, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), serviceName_(std::move(serviceName))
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
        // The bus would not answer: better two windows than none.
        return true;
    }
    const QDBusMessage activate =
        QDBusMessage::createMethodCall(serviceName_, QString::fromLatin1(objectPath),
                                       QStringLiteral("com.tolvane.quillfern.Application"), QStringLiteral("Activate"));
    // Waits with a local event loop, so an owner in this same process can still answer.
    bus_.call(activate, QDBus::BlockWithGui, 2000);
    return false;
}

void SingleInstance::Activate()
{
    emit activationRequested();
}

} // namespace qf
