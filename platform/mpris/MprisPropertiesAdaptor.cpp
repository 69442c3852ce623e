/*
 * Serves Get, GetAll and Set of the properties interface by searching the adaptors that share this
 * adaptor's parent, each matched by the interface name in its class info. find picks the adaptor
 * and meta-property for a name, or answers the caller with an error through the parent's
 * QDBusContext. Get and Set build on find, while GetAll reads every property that the matched
 * adaptor declares itself. Set writes only a value whose type equals the property's exactly, so no
 * conversion happens before the setter runs.
 */
#include "platform/mpris/MprisPropertiesAdaptor.h"

#include <QDBusError>
#include <QDBusMetaType>
#include <QMetaClassInfo>

namespace qf {
namespace {

// The name comes from the adaptor's "D-Bus Interface" class info; an adaptor without one yields an
// empty string.
QString interfaceOf(const QObject* adaptor)
{
    const QMetaObject* meta = adaptor->metaObject();
    const int index = meta->indexOfClassInfo("D-Bus Interface");
    return index >= 0 ? QString::fromLatin1(meta->classInfo(index).value()) : QString();
}

} // namespace

MprisPropertiesAdaptor::MprisPropertiesAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

void MprisPropertiesAdaptor::refuse(QDBusError::ErrorType error, const QString& text) const
{
    // The exported object carries the call's context, not this adaptor, so the error goes through
    // the parent. qt_metacast gives null for a parent that does not inherit QDBusContext, which is
    // why the constructor requires it.
    static_cast<QDBusContext*>(parent()->qt_metacast("QDBusContext"))->sendErrorReply(error, text);
}

QDBusAbstractAdaptor* MprisPropertiesAdaptor::adaptor(const QString& interface) const
{
    // Only direct children of the exported object are searched, and this adaptor is skipped, so
    // asking for the properties interface never returns itself. The first match in child order
    // wins.
    for (QDBusAbstractAdaptor* child : parent()->findChildren<QDBusAbstractAdaptor*>(Qt::FindDirectChildrenOnly)) {
        if (child != this && interfaceOf(child) == interface) {
            return child;
        }
    }
    return nullptr;
}

std::optional<MprisPropertiesAdaptor::Found> MprisPropertiesAdaptor::find(const QString& interface, const QString& name)
{
    const QByteArray propertyName = name.toUtf8();
    for (QDBusAbstractAdaptor* child : parent()->findChildren<QDBusAbstractAdaptor*>(Qt::FindDirectChildrenOnly)) {
        // With an empty interface name, every sibling adaptor is tried in child order, and the
        // first one that declares the name answers.
        if (child == this || (!interface.isEmpty() && interfaceOf(child) != interface)) {
            continue;
        }
        const QMetaObject* meta = child->metaObject();
        const int index = meta->indexOfProperty(propertyName.constData());
        // indexOfProperty gives -1 when the name is absent. Indices below propertyOffset belong to
        // base classes, such as QObject's objectName at 0, so only properties the adaptor declares
        // itself can be found.
        if (index >= meta->propertyOffset()) {
            return Found{child, meta->property(index)};
        }
    }
    // The error names the interface only when no adaptor serves it, so a known interface asked for
    // an unknown name gets UnknownProperty.
    if (!interface.isEmpty() && !adaptor(interface)) {
        refuse(QDBusError::UnknownInterface, QStringLiteral("No such interface: %1").arg(interface));
    } else {
        refuse(QDBusError::UnknownProperty, QStringLiteral("No such property: %1").arg(name));
    }
    return std::nullopt;
}

QDBusVariant MprisPropertiesAdaptor::Get(const QString& interface, const QString& name)
{
    const std::optional<Found> found = find(interface, name);
    if (!found) {
        // The error reply already sent is the caller's answer, and this empty value is not sent.
        return {};
    }
    return QDBusVariant(found->property.read(found->adaptor));
}

QVariantMap MprisPropertiesAdaptor::GetAll(const QString& interface)
{
    // GetAll needs the adaptor itself rather than one property, so it looks the adaptor up
    // directly instead of going through find.
    const QDBusAbstractAdaptor* source = adaptor(interface);
    if (!source) {
        refuse(QDBusError::UnknownInterface, QStringLiteral("No such interface: %1").arg(interface));
        return {};
    }
    QVariantMap all;
    const QMetaObject* meta = source->metaObject();
    // Starting at propertyOffset leaves out inherited properties such as objectName, so the map
    // holds the adaptor's own properties, each read through its getter.
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        all.insert(QString::fromLatin1(property.name()), property.read(source));
    }
    return all;
}

void MprisPropertiesAdaptor::Set(const QString& interface, const QString& name, const QDBusVariant& value)
{
    const std::optional<Found> found = find(interface, name);
    if (!found) {
        return;
    }
    // The read-only check comes before the type check, so a read-only property answers
    // PropertyReadOnly whatever type was sent.
    if (!found->property.isWritable()) {
        refuse(QDBusError::PropertyReadOnly, QStringLiteral("%1 cannot be written").arg(name));
        return;
    }
    // The comparison is exact: for a double property such as Volume, an int32 0 or the text "0.1"
    // is refused, though QVariant could convert either.
    if (value.variant().metaType() != found->property.metaType()) {
        // The error gives both D-Bus signatures, for example "Volume takes a value of D-Bus type
        // d, not s".
        const auto signature = [](QMetaType type) { return QString::fromLatin1(QDBusMetaType::typeToSignature(type)); };
        refuse(QDBusError::InvalidArgs,
               QStringLiteral("%1 takes a value of D-Bus type %2, not %3")
                   .arg(name, signature(found->property.metaType()), signature(value.variant().metaType())));
        return;
    }
    // The variant already has the property's type, so the write reaches the adaptor's setter
    // unconverted.
    found->property.write(found->adaptor, value.variant());
}

} // namespace qf
