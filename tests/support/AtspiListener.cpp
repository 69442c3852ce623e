/*
 * Connects to the accessibility bus that the session bus names and records every object
 * StateChanged event into events_ through heard. It also answers AT-SPI questions about this same
 * process's interface. applicationService finds this process's connection by its pid. find and
 * findBelow walk the element tree from its root by name and optional role. The property, role,
 * interface and action helpers read single elements, and doAction triggers one. Every question
 * goes through call, which waits without blocking, so the bridge in this process can still answer.
 */
#include "tests/support/AtspiListener.h"

#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

namespace qf::test {
namespace {

// Milliseconds allowed for each call and for each whole find.
constexpr int patience = 60000;
// Deeper than any window of the app nests its elements.
constexpr int deepest = 24;

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Object path of an application's root accessible; every search starts there on the found service.
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

} // namespace

// The object's address makes the connection name unique among live listeners. bus_ first names a
// connection not yet made, so it reads as not connected until connectToBus below.
AtspiListener::AtspiListener()
    : connectionName_(QStringLiteral("atspi-listener-%1").arg(reinterpret_cast<quintptr>(this))),
      bus_(QDBusConnection(connectionName_))
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Asks the session bus for the accessibility bus address. Without it, problem_ is set and no
    // connection is made.
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
    if (!address.isValid()) {
        problem_ = "no accessibility bus on the session: " + address.error().message().toStdString();
        return;
    }
    bus_ = QDBusConnection::connectToBus(address.value(), connectionName_);
    if (!bus_.isConnected()) {
        problem_ = "could not connect to the accessibility bus at " + address.value().toStdString();
        return;
    }
    // Empty service and path match StateChanged from any sender on any object; each one is passed
    // to heard.
    bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                 this, SLOT(heard(QDBusMessage)));
}

AtspiListener::~AtspiListener()
{
    // Drops the private named connection, which also ends the StateChanged subscription.
    QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusMessage AtspiListener::call(const QString& service, const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Asked without blocking: the bridge that answers may run on this very thread.
    const QDBusPendingCall pending = bus_.asyncCall(message, patience);
    // Waits one second beyond the call's own timeout, so an unanswered call ends as an error reply
    // instead of leaving the wait first.
    waitUntil([&pending] { return pending.isFinished(); }, patience + 1000);
    // May be an error reply; callers check its type or its arguments.
    return pending.reply();
}

// Returns the first unique bus name whose owning process is this one, or nothing if no such name
// exists or the list call fails.
std::optional<QString> AtspiListener::applicationService()
{
    const QDBusMessage names = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    if (names.arguments().isEmpty()) {
        return std::nullopt;
    }
    for (const QString& name : names.arguments().constFirst().toStringList()) {
        // Well-known names are skipped, and so is this listener's own connection, which belongs to
        // the same pid and would otherwise be returned.
        if (!name.startsWith(QLatin1Char(':')) || name == bus_.baseService()) {
            continue;
        }
        const QDBusMessage owner =
            call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {name});
        if (!owner.arguments().isEmpty() &&
            owner.arguments().constFirst().toLongLong() == QCoreApplication::applicationPid()) {
            return name;
        }
    }
    return std::nullopt;
}

std::vector<AtspiListener::Element> AtspiListener::children(const Element& element)
{
    std::vector<Element> found;
    const QDBusMessage reply = call(element.service, element.path, accessibleInterface, QStringLiteral("GetChildren"));
    // An error or empty reply gives no children, which ends the walk below this element.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return found;
    }
    // Each child arrives as a (service, object path) pair inside an array.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.push_back({service, path.path()});
    }
    list.endArray();
    return found;
}

// Depth-first, in order: each child is tested before its own children are searched, and the first
// match wins. The call at depth 24 still tests its children but goes no deeper.
std::optional<AtspiListener::Element> AtspiListener::findBelow(const Element& element, const QString& name,
                                                               std::optional<unsigned> role, int depth)
{
    for (const Element& child : children(element)) {
        // The role is asked only for a child whose name already matches, saving one call per
        // child.
        if (this->name(child) == name && (!role || this->role(child) == *role)) {
            return child;
        }
        if (depth < deepest) {
            if (std::optional<Element> below = findBelow(child, name, role, depth + 1)) {
                return below;
            }
        }
    }
    return std::nullopt;
}

// Repeats the whole search, service lookup included, until a match appears or the time runs out,
// since the app's tree may not be exposed yet.
std::optional<AtspiListener::Element> AtspiListener::find(const QString& name, std::optional<unsigned> role)
{
    std::optional<Element> found;
    waitUntil(
        [&] {
            const std::optional<QString> service = applicationService();
            if (service) {
                found = findBelow({*service, rootPath}, name, role, 0);
            }
            return found.has_value();
        },
        patience);
    return found;
}

QVariant AtspiListener::property(const Element& element, const QString& interface, const QString& property)
{
    // Properties.Get wraps the value in a D-Bus variant; an error or empty reply gives an invalid
    // QVariant.
    const QDBusMessage reply =
        call(element.service, element.path, propertiesInterface, QStringLiteral("Get"), {interface, property});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

bool AtspiListener::setProperty(const Element& element, const QString& interface, const QString& property,
                                const QVariant& value)
{
    // The new value must itself travel as a D-Bus variant for Properties.Set to accept it.
    const QDBusMessage reply = call(element.service, element.path, propertiesInterface, QStringLiteral("Set"),
                                    {interface, property, QVariant::fromValue(QDBusVariant(value))});
    // Any non-error reply counts as success.
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString AtspiListener::name(const Element& element)
{
    return property(element, accessibleInterface, QStringLiteral("Name")).toString();
}

QString AtspiListener::description(const Element& element)
{
    return property(element, accessibleInterface, QStringLiteral("Description")).toString();
}

unsigned AtspiListener::role(const Element& element)
{
    const QDBusMessage reply = call(element.service, element.path, accessibleInterface, QStringLiteral("GetRole"));
    // 0 when the reply carries no arguments, as on a failed call.
    return reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toUInt();
}

QStringList AtspiListener::interfaces(const Element& element)
{
    const QDBusMessage reply =
        call(element.service, element.path, accessibleInterface, QStringLiteral("GetInterfaces"));
    return reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
}

QStringList AtspiListener::actions(const Element& element)
{
    QStringList names;
    const QDBusMessage reply =
        call(element.service, element.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return names;
    }
    // Each action is a (name, description, keys) struct. Only names are kept, in order, so a
    // name's position is the index DoAction expects.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name;
        QString description;
        QString keys;
        list.beginStructure();
        list >> name >> description >> keys;
        list.endStructure();
        names.append(name);
    }
    list.endArray();
    return names;
}

bool AtspiListener::doAction(const Element& element, const QString& action)
{
    // The first action with that name is used; an unknown name returns false without calling
    // DoAction.
    const qsizetype index = actions(element).indexOf(action);
    if (index < 0) {
        return false;
    }
    const QDBusMessage reply = call(element.service, element.path, QStringLiteral("org.a11y.atspi.Action"),
                                    QStringLiteral("DoAction"), {static_cast<int>(index)});
    // True only when the reply's first argument reads as true.
    return !reply.arguments().isEmpty() && reply.arguments().constFirst().toBool();
}

bool AtspiListener::listenFor(const QString& kind)
{
    // Registers interest in one event kind with the registry; an empty list and an empty string
    // fill the remaining arguments.
    const QDBusMessage reply = call(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"), {kind, QStringList(), QString()});
    return reply.type() == QDBusMessage::ReplyMessage;
}

void AtspiListener::heard(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // Records the signal's member name, its first argument as text, its second as a number, and
    // the sending element as service and path. A missing argument gives an empty text or 0.
    events_.push_back({message.member(),
                       arguments.value(0).toString(),
                       arguments.value(1).toInt(),
                       {message.service(), message.path()}});
}

} // namespace qf::test
