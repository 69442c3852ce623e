#pragma once

#include "tests/support/FixtureServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <string>

namespace qf::test {

// Runs the real quillfern against a fixture account until it prints its result line, then asks
// that process to quit (SIGTERM, which the application turns into a normal quit): measurement runs
// keep the application running after their line. The whole life counts: a run whose process is
// gone a moment after its line, or that does not quit with status 0 when asked, fails the test
// that made it. Each run gets its own home and XDG folders, the offscreen platform, SDL's dummy
// audio driver and a session bus of its own. Every process a run starts ends with the test's
// process should that end first (a crash), so none holds on to the test's output.
struct QuillfernRun {
    struct Outcome {
        // The result line, prefix and line feed included; empty when none came in the suite's allowance.
        QByteArray line;
        // The JSON after the prefix; empty without a line or when it is not a JSON object.
        QJsonObject result;
        // Everything the process wrote to standard output while it ran.
        QByteArray output;
        // What it wrote to standard error, to explain a failure.
        QByteArray log;
        // Whether the process was still running a moment after its line (false without a line).
        bool runningAfterLine = false;
        // How it ended once asked to quit: its exit status and code, or that it had to be killed.
        bool quitWhenAsked = false;
        bool exitedNormally = false;
        int exitCode = -1;

        // Ran on after its line, then quit with status 0 when asked.
        bool endedWell() const { return runningAfterLine && quitWhenAsked && exitedNormally && exitCode == 0; }

        // The text of each check of a self-test's result, in the order the run made them.
        QStringList checkTexts() const;
        // Each check's "ok", by its text; a check the run did not make is absent.
        std::map<QString, bool> checks() const;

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

    // How long the process must go on running after its line. Every other wait of a run (for the
    // line, for the quit) may take the suite's whole allowance (testAllowance()).
    static constexpr std::chrono::milliseconds afterLine{1500};

    // "--selftest <name>" and its "SELFTEST " line.
    static Outcome selfTest(const QString& name, const FixtureServer& server);
    // "--bench <mode>" and its "BENCH " line.
    static Outcome bench(const QString& mode, const FixtureServer& server);
    // Any arguments, until the first line that starts with the prefix. The overrides go into the
    // run's environment last (a music folder of local files, for example). A companion (a program
    // and its arguments) starts first on the run's session bus and is waited for until it writes
    // a line (a stand-in system tray, for example); it is ended with the run.
    static Outcome untilLine(const QStringList& arguments, const QByteArray& prefix, const FixtureServer& server,
                             const QProcessEnvironment& overrides = {}, const QStringList& companion = {});
};

} // namespace qf::test
