#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QMetaProperty>
#include <QVariantMap>

#include <optional>

namespace qf {

// org.freedesktop.DBus.Properties for the object of the MPRIS adaptors, in place of QtDBus's own:
// QtDBus converts a written value to the property's type before the setter sees it (the text "no"
// or the integer 7 turned Shuffle on, the text "0.1" set Volume), so here a value of any other type
// than the property's is refused with InvalidArgs and changes nothing. Reads give the adaptors'
// properties as they are. QtDBus still describes the interface on the bus, so this adaptor adds no
// description of its own.
class MprisPropertiesAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    Q_CLASSINFO("D-Bus Introspection", "")

public:
    // The parent is the exported object, which must inherit QDBusContext: QtDBus tells the call's
    // context to it, not to its adaptors.
    explicit MprisPropertiesAdaptor(QObject* parent);

public slots:
    QDBusVariant Get(const QString& interface, const QString& name);
    QVariantMap GetAll(const QString& interface);
    void Set(const QString& interface, const QString& name, const QDBusVariant& value);

private:
    // Answers the call being served with an error.
    void refuse(QDBusError::ErrorType error, const QString& text) const;

    struct Found {
        QObject* adaptor;
        QMetaProperty property;
    };
    // The adaptor of that interface (any, for an empty name); null when there is none.
    QDBusAbstractAdaptor* adaptor(const QString& interface) const;
    // The property, or none after the caller has been answered with an error.
    std::optional<Found> find(const QString& interface, const QString& name);
};

} // namespace qf
