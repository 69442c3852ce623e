/*
 * Writes the now-playing image to a PNG file and returns the file's URL, reusing the file while
 * the image stays the same. Two checks avoid work. The QImage cache key skips encoding for the
 * very same image. The hash-based file name skips rewriting when a different QImage encodes to
 * identical bytes.
 */
#include "platform/mpris/MprisArtworkFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <utility>

namespace qf {

MprisArtworkFile::MprisArtworkFile(QString folder) : folder_(std::move(folder)) {}

QString MprisArtworkFile::urlFor(const QImage& image)
{
    // A cache key is nonzero for any image, and imageKey_ is reset to 0 by remove(), so a match
    // here means this exact image was written.
    if (image.cacheKey() == imageKey_ && !file_.isEmpty()) {
        return QUrl::fromLocalFile(file_).toString();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    const QByteArray hash = QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex();
    // The name uses the first 32 hex characters of the SHA-256 hash, that is, 128 bits.
    const QString path = folder_ + "/" + QString::fromLatin1(hash.left(32)) + ".png";
    if (path != file_) {
        // The old file is deleted before the new one is written, so each instance keeps at most
        // one file.
        remove();
        if (!QDir().mkpath(folder_)) {
            return {};
        }
        // Permissions are restricted to the owner on every write, even when the folder already
        // existed.
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile file(path);
        // A short write counts as failure; file_ was already cleared by remove(), so the next call
        // tries again.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size()) {
            return {};
        }
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file_ = path;
    }
    // The key is recorded only once the file is known to hold this image's encoding.
    imageKey_ = image.cacheKey();
    return QUrl::fromLocalFile(file_).toString();
}

void MprisArtworkFile::remove()
{
    if (!file_.isEmpty()) {
        QFile::remove(file_);
        file_.clear();
        imageKey_ = 0;
    }
}

} // namespace qf
