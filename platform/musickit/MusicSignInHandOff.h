#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace qf {

// How the browser reaches the sign-in page without the page's address on its command line, which
// every local user can read: a small page that forwards the browser to the address, in a file only
// the user may read (0600), in a folder only the user may enter (0700). The browser is given the
// file's address; the file goes as soon as the sign-in page has been fetched, or the sign-in ends.
class MusicSignInHandOff {
public:
    // Its text is why no private file could be written, as the user reads it.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Writes the page that forwards to pageUrl into the first of folders that is the user's own and
    // private; a missing folder is made 0700. Throws Error when none of them will do.
    MusicSignInHandOff(const QUrl& pageUrl, const QStringList& folders);
    ~MusicSignInHandOff();
    MusicSignInHandOff(const MusicSignInHandOff&) = delete;
    MusicSignInHandOff& operator=(const MusicSignInHandOff&) = delete;

    QUrl fileUrl() const { return QUrl::fromLocalFile(path_); }
    QString filePath() const { return path_; }
    // Removes the file; later calls do nothing.
    void remove();

    // $XDG_RUNTIME_DIR, which the session keeps for the user alone; then a folder of the user's data
    // folder, for a session without one.
    static QStringList defaultFolders();
    // The forwarding page: a meta refresh, and a script for browsers that ignore it.
    static QByteArray html(const QUrl& pageUrl);

private:
    QString path_;
};

} // namespace qf
