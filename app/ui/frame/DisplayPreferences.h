#pragma once

#include <QObject>

#include <optional>

namespace qf {

// Tells when a display setting was overridden, so a view that keeps a setting rather than reading
// it on every frame follows the change.
class DisplayPreferencesNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};

// The two accessibility display settings the look depends on. Read at each use, so a change shows
// at the next redraw. Each comes from, in order: a value injected by a test, the environment
// (QUILLFERN_INCREASE_CONTRAST / QUILLFERN_REDUCE_MOTION = 1 or 0), the user setting
// ("IncreaseContrast" / "ReduceMotion"); off by default.
struct DisplayPreferences {
    static bool increaseContrast();
    static bool reduceMotion();

    // Emits changed() after an override.
    static DisplayPreferencesNotifier& notifier();

    // For tests: fixes a value until reset with nothing.
    static void overrideIncreaseContrast(std::optional<bool> value);
    static void overrideReduceMotion(std::optional<bool> value);
};

} // namespace qf
