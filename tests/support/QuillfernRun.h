#pragma once

#include "tests/support/FixtureServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>

namespace qf::test {

// Runs the real quillfern against a fixture account until it prints its result line, then ends
// that process by its id: measurement runs keep the application running after their line. Each
// run gets its own home and XDG folders, the offscreen platform, SDL's dummy audio driver and a
// session bus of its own.
struct QuillfernRun {
    struct Outcome {
        // The result line, prefix and line feed included; empty when none came before the deadline.
        QByteArray line;
        // The JSON after the prefix; empty without a line or when it is not a JSON object.
        QJsonObject result;
        // Everything the process wrote to standard output while it ran.
        QByteArray output;
        // What it wrote to standard error, to explain a failure.
        QByteArray log;

        // Standard output and the end of standard error, for a failed assertion's message.
        std::string explained() const
        {
            return (QByteArray("output: ") + output + "\nlog: " + log.right(4000)).toStdString();
        }
    };

    // The keys of a result object in order, to compare a line's shape.
    static QStringList sortedKeys(const QJsonObject& object)
    {
        QStringList keys = object.keys();
        keys.sort();
        return keys;
    }

    static constexpr std::chrono::seconds deadline{120};

    // "--selftest <name>" and its "SELFTEST " line.
    static Outcome selfTest(const QString& name, const FixtureServer& server);
    // "--bench <mode>" and its "BENCH " line.
    static Outcome bench(const QString& mode, const FixtureServer& server);
    // Any arguments, until the first line that starts with the prefix. The overrides go into the
    // run's environment last (a music folder of local files, for example).
    static Outcome untilLine(const QStringList& arguments, const QByteArray& prefix, const FixtureServer& server,
                             const QProcessEnvironment& overrides = {});
};

} // namespace qf::test
