#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace qf::test {

// In a child a test has just forked: the kernel kills it when the test's process ends, however
// that ends (a crash or a timeout included), so no process of a test outlives it or keeps its
// output open. `parent` is the test's process id, taken before the fork: when the test ended
// before this call the child ends at once. The signal follows the thread that forked, so fork
// from a thread that outlives the child (a test's own thread does).
inline void endWithParent(pid_t parent) noexcept
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(127);
    }
}

// The same for a process a test starts through QProcess; `alsoInChild` runs in the child first.
template <typename Step> void endsWithTest(QProcess& process, Step alsoInChild)
{
    process.setChildProcessModifier([parent = ::getpid(), alsoInChild] {
        alsoInChild();
        endWithParent(parent);
    });
}

inline void endsWithTest(QProcess& process)
{
    endsWithTest(process, [] {});
}

// Runs a program to its end with the test's output as its own, as QProcess::execute does, but
// ending with the test: its exit code, -1 when it crashed, -2 when it could not start.
inline int execute(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    endsWithTest(process);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        return -2;
    }
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace qf::test
