#include "app/diagnostics/CpuTime.h"

#include "core/ProcessTime.h"

#include <QDir>
#include <QFile>

#include <chrono>

#include <sys/socket.h>
#include <unistd.h>

namespace qf {

namespace {

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isDisplayServer(pid_t pid)
{
    const QByteArray name = readProcFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed();
    return name == "Xvfb" || name == "Xorg" || name == "X" || name == "Xwayland";
}

} // namespace

double CpuTime::ownMilliseconds()
{
    return std::chrono::duration<double, std::milli>(ProcessTime::used()).count();
}

std::optional<pid_t> CpuTime::displayServer()
{
    // The X connection is a local socket whose peer is the server.
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : descriptors) {
        bool number = false;
        const int fd = entry.toInt(&number);
        ucred peer{};
        socklen_t length = sizeof(peer);
        if (number && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0 &&
            isDisplayServer(peer.pid))
            return peer.pid;
    }
    return std::nullopt;
}

std::optional<double> CpuTime::processMilliseconds(pid_t pid)
{
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name in parentheses may hold spaces; the fields after it are plain.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // utime and stime, the 14th and 15th fields, counted from the state (the 3rd).
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace qf
