#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qf {

// The self-test mode, "--selftest <name>": after the first frame it runs the named test inside the
// running application and prints one "SELFTEST " line. No test is built in yet, so every name gets
// the result of an unknown test.
struct SelfTest {
    // The argument after the first one equal to the flag; none when the flag is absent or last.
    static std::optional<QString> argument(const QStringList& arguments, const QString& flag);

    // Starts the run on the main thread when "--selftest" has a value; returns at once.
    static void runIfAsked(const QStringList& arguments);
    static QJsonObject result(const QString& name);
};

} // namespace qf
