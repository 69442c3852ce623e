/*
 * Builds a private desktop in stages, each started only after the previous one proved ready: an
 * Xvfb display, a session D-Bus daemon, then the accessibility bus launcher on that session. Only
 * when all three answer does it point this process's environment at them. The first failure is
 * kept in problem_ and stops the rest. The destructor puts every changed variable back, then ends
 * the processes in the reverse order of their start. A marker variable keeps a process already
 * inside such a desktop from building another.
 */
#include "tests/support/AccessibilityDesktop.h"

#include "tests/support/EndsWithTest.h"
#include "tests/support/WaitUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFile>

namespace qf::test {
namespace {

// Set in the environment of everything started while a desktop stands.
constexpr const char* insideVariable = "QF_TEST_ACCESSIBILITY_DESKTOP";
// Milliseconds allowed for each single wait: a first line, the launcher start, and the bus answer.
constexpr int patience = 60000;

// The first line a process writes to its standard output, trimmed; empty when none comes in time.
QByteArray firstLine(QProcess& process)
{
    // Waits for readable data until a whole line is there or 60 s pass. A failed wait, from
    // timeout or the process ending, breaks out early, and readLine then returns an empty line.
    const QDeadlineTimer deadline(patience);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    return process.readLine().trimmed();
}

// Asks the process to stop, allows 10 s, then kills it and waits up to 5 s more. A process that
// never started or already ended is left alone.
void end(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

AccessibilityDesktop::AccessibilityDesktop()
{
    // Already inside a desktop: no process starts and problem() stays empty, so the inherited
    // environment is used as it is.
    if (qEnvironmentVariableIsSet(insideVariable)) {
        return;
    }
    start();
}

AccessibilityDesktop::~AccessibilityDesktop()
{
    // Walking backwards restores a variable set twice to its value from before the first change,
    // because the earliest entry is applied last.
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
        if (it->second.first) {
            qputenv(it->first, it->second.second);
        } else {
            qunsetenv(it->first);
        }
    }
    // The launcher goes first, then the session bus, then the X server they both run on.
    end(launcher_);
    end(sessionBus_);
    end(display_);
}

void AccessibilityDesktop::start()
{
    // Every later step needs this folder as XDG_RUNTIME_DIR.
    if (!runtime_.isValid()) {
        problem_ = "no temporary folder";
        return;
    }
    // Owner-only access (0700), as the XDG base directory specification requires for a runtime
    // folder.
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Xvfb picks a free display and writes its number once it takes connections. It keeps running
    // as it is when its last client leaves, so a client still connecting then is not dropped.
    endsWithTest(display_);
    display_.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    // With -displayfd 1, Xvfb writes its display number to standard output, e.g. "99", which later
    // becomes DISPLAY ":99". A timeout gives an empty line.
    const QByteArray displayNumber = firstLine(display_);
    bool isNumber = false;
    // An empty or non-numeric line means Xvfb didn't come up, and its error output is kept in the
    // problem.
    displayNumber.toInt(&isNumber);
    if (!isNumber) {
        problem_ = "Xvfb did not start: " + display_.readAllStandardError().toStdString();
        return;
    }

    endsWithTest(sessionBus_);
    // --nofork keeps the daemon as this QProcess so it can be ended, and --print-address=1 writes
    // the bus address to standard output as the first line.
    sessionBus_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    const QByteArray sessionAddress = firstLine(sessionBus_);
    if (sessionAddress.isEmpty()) {
        problem_ = "the session bus did not start: " + sessionBus_.readAllStandardError().toStdString();
        return;
    }

    // Only the launcher gets these values at this point. This process's own environment stays
    // unchanged until every part has answered.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromUtf8(displayNumber));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(sessionAddress));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    launcher_.setProcessEnvironment(environment);
    endsWithTest(launcher_);
    launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                    {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
    // A started process is not yet a ready bus; readiness is checked by the query below.
    if (!launcher_.waitForStarted(patience)) {
        problem_ = "at-spi-bus-launcher did not start";
        return;
    }
    // The accessibility bus is there once the launcher answers with its address.
    const QString connectionName = QStringLiteral("accessibility-desktop-%1").arg(sessionAddress);
    {
        // The inner scope drops this handle before the named connection is removed below.
        QDBusConnection session = QDBusConnection::connectToBus(QString::fromUtf8(sessionAddress), connectionName);
        const bool answered = waitUntil(
            [&session] {
                QDBusMessage ask =
                    QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                   QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
                // Only the launcher started here may answer, not one the bus would start itself.
                ask.setAutoStartService(false);
                const QDBusReply<QString> address = session.call(ask);
                // A valid, non-empty address is the sign that the launcher's accessibility bus is
                // up.
                return address.isValid() && !address.value().isEmpty();
            },
            patience);
        if (!answered) {
            problem_ = "the accessibility bus did not come up: " + launcher_.readAllStandardError().toStdString();
        }
    }
    // Runs on success and on failure, so the probe connection never outlives start.
    QDBusConnection::disconnectFromBus(connectionName);
    if (!problem_.empty()) {
        return;
    }

    // Reached only when all three parts answered, so a partly built desktop never changes the
    // test's environment.
    setEnvironment("DISPLAY", ':' + displayNumber);
    setEnvironment("DBUS_SESSION_BUS_ADDRESS", sessionAddress);
    setEnvironment("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    // Selects Qt's X11 platform plugin so windows open on the Xvfb display.
    setEnvironment("QT_QPA_PLATFORM", "xcb");
    setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // Set last, so processes started from here on see they are already inside a desktop.
    setEnvironment(insideVariable, "1");
}

void AccessibilityDesktop::setEnvironment(const char* name, const QByteArray& value)
{
    // The flag tells an unset variable from one set to empty, since both read back as empty from
    // qgetenv.
    replaced_.push_back({name, {qEnvironmentVariableIsSet(name), qgetenv(name)}});
    qputenv(name, value);
}

} // namespace qf::test
