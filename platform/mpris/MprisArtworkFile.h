#pragma once

#include <QImage>
#include <QString>

namespace qf {

// The now-playing artwork as a file, since the desktop's controls take an address rather than an
// image: one PNG named by a hash of its pixels' encoding, in a folder only the user can open,
// replaced when the artwork changes. The file stays until remove().
class MprisArtworkFile {
public:
    explicit MprisArtworkFile(QString folder);

    // The file's address for the image, written unless it is the one already there; empty when
    // the image cannot be encoded or the file not written.
    QString urlFor(const QImage& image);
    void remove();

private:
    QString folder_;
    QString file_;
    qint64 imageKey_ = 0;
};

} // namespace qf
