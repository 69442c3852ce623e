#include "platform/musickit/MusicTokens.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

constexpr qint64 maximumFileSize = 64 * 1024;

struct TokenState {
    QMutex mutex;
    bool loaded = false;
    std::optional<MusicTokens> tokens;
    QString notice;
};

TokenState& state()
{
    static TokenState shared;
    return shared;
}

// A token goes into a header, so it must be plain visible ASCII.
bool isUsable(const QString& token)
{
    if (token.isEmpty()) {
        return false;
    }
    for (const QChar c : token) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f) {
            return false;
        }
    }
    return true;
}

struct FileResult {
    std::optional<MusicTokens> tokens;
    QString notice;
};

FileResult refused(const QString& path, const QString& reason)
{
    return {std::nullopt, QStringLiteral("The Apple Music tokens file %1 was not used: %2").arg(path, reason)};
}

FileResult readFile(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // O_NOFOLLOW and fstat on the open file: what is checked is what is read. O_NONBLOCK keeps a
    // FIFO put in its place from holding the open until a writer comes.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return {};
        }
        if (errno == ELOOP) {
            return refused(path, QStringLiteral("it is a symbolic link."));
        }
        return refused(path, QStringLiteral("it cannot be opened (%1).").arg(QString::fromLocal8Bit(strerror(errno))));
    }
    struct stat info {};
    QByteArray bytes;
    QString reason;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = QStringLiteral("it is not a regular file.");
    } else if (info.st_uid != ::getuid()) {
        reason = QStringLiteral("it belongs to another user.");
    } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        reason = QStringLiteral("others may read or change it; allow its owner only (chmod 600).");
    } else if (info.st_size > maximumFileSize) {
        reason = QStringLiteral("it is too large.");
    } else {
        bytes.resize(static_cast<qsizetype>(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (count <= 0) {
                break;
            }
            done += count;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (!reason.isEmpty()) {
        return refused(path, reason);
    }
    std::optional<MusicTokens> tokens = MusicTokens::fromJson(bytes);
    if (!tokens) {
        return refused(path, QStringLiteral("it must be a JSON object with the texts \"developerToken\" and "
                                            "\"musicUserToken\"."));
    }
    return {std::move(tokens), {}};
}

FileResult readTokens()
{
    MusicTokens fromEnvironment{qEnvironmentVariable("QUILLFERN_DEVELOPER_TOKEN"),
                                qEnvironmentVariable("QUILLFERN_MUSIC_USER_TOKEN")};
    if (isUsable(fromEnvironment.developerToken) && isUsable(fromEnvironment.musicUserToken)) {
        return {fromEnvironment, {}};
    }
    return readFile(MusicTokens::filePath());
}

} // namespace

std::optional<MusicTokens> MusicTokens::fromJson(const QByteArray& bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    MusicTokens tokens{object.value(QLatin1String("developerToken")).toString(),
                       object.value(QLatin1String("musicUserToken")).toString()};
    if (!isUsable(tokens.developerToken) || !isUsable(tokens.musicUserToken)) {
        return std::nullopt;
    }
    return tokens;
}

QString MusicTokens::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/tolvane/Quillfern/tokens.json");
}

std::optional<MusicTokens> MusicTokens::current()
{
    {
        QMutexLocker lock(&state().mutex);
        if (state().loaded) {
            return state().tokens;
        }
    }
    return reload();
}

std::optional<MusicTokens> MusicTokens::reload()
{
    FileResult result = readTokens();
    if (!result.notice.isEmpty()) {
        qWarning("%s", qPrintable(result.notice));
    }
    QMutexLocker lock(&state().mutex);
    state().loaded = true;
    state().tokens = result.tokens;
    state().notice = result.notice;
    return result.tokens;
}

QString MusicTokens::refusalNotice()
{
    QMutexLocker lock(&state().mutex);
    return state().notice;
}

} // namespace qf
