/*
 * Checks that a registered default answers reads without being written to QSettings, that a stored
 * value overrides it, and that an unregistered key reads as false.
 */
#include "app/shell/UserDefaults.h"

#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(UserDefaults, RegisteredValuesYieldToStoredOnesAndAreNeverWritten)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString key = QStringLiteral("ApplePersistenceIgnoreState");
    // Removed first so a value left behind by an earlier run cannot hide the default.
    QSettings().remove(key);
    UserDefaults::registerDefaults({{key, true}});
    EXPECT_TRUE(UserDefaults::boolValue(key));
    EXPECT_FALSE(QSettings().contains(key));

    UserDefaults::setValue(key, false);
    EXPECT_FALSE(UserDefaults::boolValue(key));
    QSettings().remove(key);
    EXPECT_FALSE(UserDefaults::boolValue(QStringLiteral("NotchPlayer")));
}

} // namespace
} // namespace qf
