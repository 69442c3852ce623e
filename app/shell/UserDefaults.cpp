/*
 * Reads settings through QSettings and falls back to an in-memory map of registered defaults.
 * Registering the same key again replaces the earlier default.
 */
#include "app/shell/UserDefaults.h"

#include <QSettings>

namespace qf {
namespace {

QVariantMap& registered()
{
    static QVariantMap defaults;
    return defaults;
}

} // namespace

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    registered().insert(defaults);
}

QVariant UserDefaults::value(const QString& key)
{
    // An unset key gives an invalid QVariant, which selects the registered default.
    const QVariant stored = QSettings().value(key);
    return stored.isValid() ? stored : registered().value(key);
}

bool UserDefaults::boolValue(const QString& key)
{
    return value(key).toBool();
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    QSettings().setValue(key, value);
}

} // namespace qf
