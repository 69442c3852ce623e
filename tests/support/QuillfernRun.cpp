/*
 * Runs the application under test in isolation and collects what it reports. untilLine gives it a
 * new temporary home, its own session bus, an optional companion on that bus, and an environment
 * pointing at the fixture server. It reads output until a line with the given prefix appears or
 * the suite's allowance passes, then watches briefly for a crash, asks the application to quit and
 * records how it ended. The JSON after the prefix becomes the Outcome's result. selfTest and bench
 * are two fixed argument forms, and lifeFault turns a bad ending into a non-fatal test failure.
 */
#include "tests/support/QuillfernRun.h"

#include "tests/support/EndsWithTest.h"
#include "tests/support/TestAllowance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace qf::test {
namespace {

// Ends a process this run started: asks first, then insists. Whether it quit when asked. The
// session bus and a companion are ended with the default patience, which judges nothing.
bool end(QProcess& process, std::chrono::milliseconds patience = std::chrono::seconds(10))
{
    // Returns false for a process that has already ended, so only a process alive at this call can
    // count as having quit when asked.
    if (process.state() == QProcess::NotRunning) {
        return false;
    }
    // SIGTERM lets the process exit on its own; kill is the fallback, with 5 s to reap it.
    process.terminate();
    if (process.waitForFinished(static_cast<int>(patience.count()))) {
        return true;
    }
    process.kill();
    process.waitForFinished(5000);
    return false;
}

// The suite's allowance in the milliseconds QProcess waits take.
int allowance()
{
    return static_cast<int>(std::chrono::milliseconds(testAllowance()).count());
}

// What went wrong in the life of a run's process, for a failed test; empty when nothing did.
std::string lifeFault(const QuillfernRun::Outcome& outcome)
{
    // Only a run that printed its line is judged. The checks go in the order of its life, so the
    // earliest fault is the one reported.
    if (outcome.line.isEmpty()) {
        return {};
    }
    if (!outcome.runningAfterLine) {
        return "the application ended within a moment of its result line (exit status " +
               std::string(outcome.exitedNormally ? "normal" : "crash") + ", code " + std::to_string(outcome.exitCode) +
               ")";
    }
    if (!outcome.quitWhenAsked) {
        return "the application did not quit when asked (SIGTERM) and was killed";
    }
    if (!outcome.exitedNormally || outcome.exitCode != 0) {
        return "the application did not exit with status 0 when asked to quit (" +
               std::string(outcome.exitedNormally ? "code " + std::to_string(outcome.exitCode) : "it crashed") + ")";
    }
    return {};
}

// A private session bus, so the run meets no other player and leaves no name behind. Its address,
// or an empty text when no bus could be started.
QString startSessionBus(QProcess& bus)
{
    endsWithTest(bus);
    // --nofork keeps the daemon as this QProcess's own child, and --print-address=1 writes its
    // address to standard output, read below as the first line.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(allowance())) {
        return {};
    }
    const QDeadlineTimer deadline(testAllowance());
    // Waits in pieces until a whole line is there or the allowance passes. If the bus printed
    // nothing, the address is empty, which the caller treats as failure.
    while (!bus.canReadLine() && !deadline.hasExpired()) {
        if (!bus.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    return QString::fromUtf8(bus.readLine()).trimmed();
}

QProcessEnvironment environment(const QTemporaryDir& home, const QString& busAddress, const FixtureServer& server)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited QUILLFERN_ and XDG_ variables are dropped, so the run's settings come only from
    // what is set below.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("QUILLFERN_")) || name.startsWith(QLatin1String("XDG_"))) {
            environment.remove(name);
        }
    }
    // Creates the folder under the temporary home and returns its path.
    const auto folder = [&home](const QString& name) {
        QDir(home.path()).mkpath(name);
        return home.filePath(name);
    };
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder(QStringLiteral("runtime")));
    // Owner-only access (0700) is what the XDG base directory specification requires of the
    // runtime folder.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("QUILLFERN_MUSIC_FOLDER"), folder(QStringLiteral("Music")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("QUILLFERN_API_BASE_URL"), server.baseUrl());
    environment.insert(QStringLiteral("QUILLFERN_DEVELOPER_TOKEN"), server.developerToken());
    environment.insert(QStringLiteral("QUILLFERN_MUSIC_USER_TOKEN"), server.userToken());
    return environment;
}

// The first whole line of output that starts with the prefix, or an empty text.
QByteArray lineStartingWith(const QByteArray& output, const QByteArray& prefix)
{
    // Only lines ended by a newline are considered, so a line still being written is never taken,
    // and the returned line keeps its newline. For output "a\nSELFTEST {}\n" and prefix "SELFTEST
    // ", the second line is returned.
    qsizetype start = 0;
    while (start < output.size()) {
        const qsizetype end = output.indexOf('\n', start);
        if (end < 0) {
            break;
        }
        if (output.mid(start, prefix.size()) == prefix) {
            return output.mid(start, end - start + 1);
        }
        start = end + 1;
    }
    return {};
}

} // namespace

QStringList QuillfernRun::Outcome::checkTexts() const
{
    QStringList texts;
    for (const QJsonValue& check : result.value(QLatin1String("checks")).toArray()) {
        texts.append(check.toObject().value(QLatin1String("check")).toString());
    }
    return texts;
}

std::map<QString, bool> QuillfernRun::Outcome::checks() const
{
    std::map<QString, bool> byText;
    for (const QJsonValue& check : result.value(QLatin1String("checks")).toArray()) {
        // A check text that appears twice keeps the ok of its last entry.
        byText[check.toObject().value(QLatin1String("check")).toString()] =
            check.toObject().value(QLatin1String("ok")).toBool();
    }
    return byText;
}

QuillfernRun::Outcome QuillfernRun::selfTest(const QString& name, const FixtureServer& server)
{
    return untilLine({QStringLiteral("--selftest"), name}, "SELFTEST ", server);
}

QuillfernRun::Outcome QuillfernRun::bench(const QString& mode, const FixtureServer& server)
{
    return untilLine({QStringLiteral("--bench"), mode}, "BENCH ", server);
}

QuillfernRun::Outcome QuillfernRun::untilLine(const QStringList& arguments, const QByteArray& prefix,
                                              const FixtureServer& server, const QProcessEnvironment& overrides,
                                              const QStringList& companion)
{
    Outcome outcome;
    QTemporaryDir home;
    QProcess bus;
    const QString busAddress = startSessionBus(bus);
    // Either failure returns an Outcome holding only a log, so lifeFault finds no line and adds no
    // failure.
    if (!home.isValid() || busAddress.isEmpty()) {
        outcome.log = "Could not make a home folder or start a session bus.";
        end(bus);
        return outcome;
    }
    QProcess beside;
    if (!companion.isEmpty()) {
        // The companion gets the system environment with only the private bus address added, not
        // the run's isolated home.
        QProcessEnvironment besideEnvironment = QProcessEnvironment::systemEnvironment();
        besideEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        beside.setProcessEnvironment(besideEnvironment);
        endsWithTest(beside);
        beside.start(companion.first(), companion.mid(1));
        // The companion's first output is taken as its sign of readiness; one that prints nothing
        // within the allowance is treated as not started.
        if (!beside.waitForStarted(allowance()) || !beside.waitForReadyRead(allowance())) {
            outcome.log = "Could not start " + companion.first().toUtf8() + ": " + beside.readAllStandardError();
            end(beside);
            end(bus);
            return outcome;
        }
    }
    QProcess app;
    QProcessEnvironment runEnvironment = environment(home, busAddress, server);
    // Overrides replace anything environment() set.
    runEnvironment.insert(overrides);
    app.setProcessEnvironment(runEnvironment);
    endsWithTest(app);
    app.start(QStringLiteral(QF_QUILLFERN_BINARY), arguments);
    // A start failure is only logged, so the run still goes on to end the companion and the bus
    // below.
    if (!app.waitForStarted(allowance())) {
        outcome.log = "Could not start " QF_QUILLFERN_BINARY ": " + app.errorString().toUtf8();
    }
    const QDeadlineTimer timer(testAllowance());
    while (outcome.line.isEmpty() && !timer.hasExpired() && app.state() != QProcess::NotRunning) {
        // At most a second per round, so the line, the deadline and the process state are checked
        // often. The line is searched in all output so far, since it may arrive in pieces.
        app.waitForReadyRead(static_cast<int>(std::min<qint64>(timer.remainingTime(), 1000)));
        outcome.output += app.readAllStandardOutput();
        outcome.log += app.readAllStandardError();
        outcome.line = lineStartingWith(outcome.output, prefix);
    }
    if (!outcome.line.isEmpty()) {
        // A crash right after the line (a coroutine's frame torn down, say) must show.
        const QDeadlineTimer moment(afterLine);
        while (!moment.hasExpired() && app.state() != QProcess::NotRunning) {
            // max keeps each wait at least 1 ms as the moment runs out.
            app.waitForFinished(static_cast<int>(std::max<qint64>(moment.remainingTime(), 1)));
        }
        outcome.runningAfterLine = app.state() != QProcess::NotRunning;
    }
    // The quit is judged with the suite's allowance, unlike the bus and the companion, whose
    // endings judge nothing.
    outcome.quitWhenAsked = end(app, testAllowance());
    outcome.exitedNormally = app.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = app.exitCode();
    // Output written while quitting is kept as well.
    outcome.output += app.readAllStandardOutput();
    outcome.log += app.readAllStandardError();
    // Ended after the application, so the bus and companion stay up while it quits.
    end(beside);
    end(bus);
    if (!outcome.line.isEmpty()) {
        // A line that does not hold a JSON object after the prefix gives an empty result.
        outcome.result = QJsonDocument::fromJson(outcome.line.mid(prefix.size())).object();
    }
    if (const std::string fault = lifeFault(outcome); !fault.empty()) {
        // ADD_FAILURE marks the test failed but still returns the outcome, so the caller's own
        // checks run too.
        ADD_FAILURE() << fault << "\n" << outcome.explained();
    }
    return outcome;
}

} // namespace qf::test
