#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qf {

// The user defaults: QSettings of the application, falling back to values registered at start-up.
// A registered value is never written to disk, so a value the user stored always wins. Main thread.
struct UserDefaults {
    static void registerDefaults(const QVariantMap& defaults);
    static QVariant value(const QString& key);
    static bool boolValue(const QString& key);
    static void setValue(const QString& key, const QVariant& value);
};

} // namespace qf
