#include "app/ui/frame/DisplayPreferences.h"

#include <QSettings>

#include <cstdlib>
#include <cstring>

namespace qf {

namespace {

std::optional<bool> contrastOverride;
std::optional<bool> motionOverride;

bool read(const std::optional<bool>& injected, const char* variable, const char* key)
{
    if (injected)
        return *injected;
    if (const char* value = std::getenv(variable); value && *value)
        return std::strcmp(value, "0") != 0;
    // One settings object for the process: constructing one per read costs tens of microseconds,
    // far too much for a value read while painting every cell; it still sees changes as they come.
    static QSettings settings;
    return settings.value(QLatin1String(key), false).toBool();
}

} // namespace

bool DisplayPreferences::increaseContrast()
{
    return read(contrastOverride, "QUILLFERN_INCREASE_CONTRAST", "IncreaseContrast");
}

bool DisplayPreferences::reduceMotion()
{
    return read(motionOverride, "QUILLFERN_REDUCE_MOTION", "ReduceMotion");
}

DisplayPreferencesNotifier& DisplayPreferences::notifier()
{
    static DisplayPreferencesNotifier notifier;
    return notifier;
}

void DisplayPreferences::overrideIncreaseContrast(std::optional<bool> value)
{
    contrastOverride = value;
    emit notifier().changed();
}

void DisplayPreferences::overrideReduceMotion(std::optional<bool> value)
{
    motionOverride = value;
    emit notifier().changed();
}

} // namespace qf
