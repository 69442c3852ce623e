/*
 * Puts a small page that forwards to the sign-in address into a private file, and removes that
 * file again. The constructor tries the given folders in order. unfitness checks each folder,
 * making it if it is missing, and randomName picks a fresh file name. writePrivately then creates
 * the file exclusively with mode 0600 and writes html's bytes into it. The first folder that
 * passes sets path_; remove and the destructor unlink that file, and an empty path_ means there is
 * nothing to remove.
 */
#include "platform/musickit/MusicSignInHandOff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

// Reads errno as it stands, so it must be called before any other call can change it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Owns one descriptor and closes it when it leaves scope; a negative value holds nothing, so a
// failed open needs no special case, and copying is deleted so nothing is closed twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

// Why folder will not do for the file, empty when it will: it must be a folder of the user's own
// that nobody else may enter. A missing one is made so.
QString unfitness(const QString& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    // Only the parent path is made with default modes; the folder itself is made 0700, and a
    // failed mkdir shows up as the failed open below.
    if (!QFileInfo::exists(folder) && QDir().mkpath(QFileInfo(folder).absolutePath())) {
        ::mkdir(encoded.constData(), 0700);
    }
    // O_NOFOLLOW refuses a symbolic link in place of the folder, and fstat on this descriptor
    // checks the very folder that was opened.
    const FileDescriptor directory(::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0) {
        return QStringLiteral("%1 cannot be opened (%2)").arg(folder, systemError());
    }
    struct stat info {};
    if (::fstat(directory.get(), &info) != 0) {
        return QStringLiteral("%1 cannot be read (%2)").arg(folder, systemError());
    }
    if (info.st_uid != ::getuid()) {
        return QStringLiteral("%1 belongs to another user").arg(folder);
    }
    // Any group or other bit fails, so 0700 passes and 0750 does not.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QStringLiteral("others may enter %1").arg(folder);
    }
    return {};
}

QString randomName()
{
    // Four 32-bit words are 16 random bytes, which make 32 hex digits in the name.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QStringLiteral("quillfern-sign-in-%1.html")
        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex()));
}

// Writes bytes into a new file at path that only its owner may read; why not, empty when written.
QString writePrivately(const QString& path, const QByteArray& bytes)
{
    // O_EXCL makes open fail when anything already has the name, a link included, so only a file
    // this call creates is written, and it is 0600 from the start.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        return QStringLiteral("%1 cannot be written (%2)").arg(path, systemError());
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(file.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A write that makes no progress also counts as failure, so the loop cannot spin. The
        // message is built before unlink so errno still names the write's error.
        if (count <= 0) {
            const QString reason = QStringLiteral("%1 cannot be written (%2)").arg(path, systemError());
            ::unlink(QFile::encodeName(path).constData());
            return reason;
        }
        done += count;
    }
    return {};
}

} // namespace

MusicSignInHandOff::MusicSignInHandOff(const QUrl& pageUrl, const QStringList& folders)
{
    QStringList reasons;
    // An empty entry, such as an unset XDG_RUNTIME_DIR from defaultFolders, is skipped and adds no
    // reason.
    for (const QString& folder : folders) {
        if (folder.isEmpty()) {
            continue;
        }
        QString reason = unfitness(folder);
        if (reason.isEmpty()) {
            const QString path = QDir(folder).filePath(randomName());
            reason = writePrivately(path, html(pageUrl));
            if (reason.isEmpty()) {
                path_ = path;
                return;
            }
        }
        reasons.append(reason);
    }
    // Every entry was empty, so one general reason is given; otherwise the text reads like "A
    // cannot be opened (...); others may enter B".
    if (reasons.isEmpty()) {
        reasons.append(QStringLiteral("there is no folder for it"));
    }
    throw Error(reasons.join(QStringLiteral("; ")).toStdString());
}

MusicSignInHandOff::~MusicSignInHandOff()
{
    remove();
}

void MusicSignInHandOff::remove()
{
    // Clearing path_ makes a second call, and the destructor after an explicit remove, do nothing.
    if (!path_.isEmpty()) {
        ::unlink(QFile::encodeName(path_).constData());
        path_.clear();
    }
}

QStringList MusicSignInHandOff::defaultFolders()
{
    return {qEnvironmentVariable("XDG_RUNTIME_DIR"),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QLatin1String("/tolvane/Quillfern/sign-in")};
}

QByteArray MusicSignInHandOff::html(const QUrl& pageUrl)
{
    const QString address = pageUrl.toString(QUrl::FullyEncoded);
    // A JSON string is a JavaScript string; "<" is escaped so that no "</script>" can close the script.
    QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact));
    // The compact JSON of a one-element array is ["..."]; cutting the first and last characters
    // leaves the quoted, escaped string, used as a JavaScript literal.
    quoted = quoted.mid(1, quoted.size() - 2).replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    // The HTML-escaped form fills the meta refresh and the link (%1), while %2 is the script
    // literal.
    const QString escaped = address.toHtmlEscaped();
    return QStringLiteral(R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="referrer" content="no-referrer">
<meta http-equiv="refresh" content="0; url=%1">
<title>Connect Apple Music - Quillfern</title>
<script>location.replace(%2);</script>
</head>
<body>
<p><a href="%1">Continue to the Apple Music sign-in</a></p>
</body>
</html>
)html")
        .arg(escaped, quoted)
        .toUtf8();
}

} // namespace qf
