#pragma once

#include "core/Skin.h"

#include <QFileDevice>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace qf {

// The one holder of the classic skin in use: picks a skin archive, parses it off the main thread,
// keeps a copy so the skin comes back at the next launch, and forgets it again for the plain style.
// It knows nothing of windows; the mini player listens through `onChange`. Main thread only.
class SkinLibrary : public QObject {
    Q_OBJECT

public:
    // No classic skin comes near this; a bigger file is refused before it is read.
    static constexpr qint64 maxArchiveBytes = SkinArchive::maxEntrySize;
    // Shows the load-failure alert with its informative text.
    using Alert = std::function<void(const QString& informativeText)>;

    static SkinLibrary& shared();

    SkinLibrary(QString storedPath, Alert alert, QObject* parent = nullptr);

    // The skin in use; none for the plain style.
    const std::shared_ptr<const Skin>& current() const { return current_; }
    const QString& storedPath() const { return storedPath_; }

    // Called after every change of `current`. One slot: a later assignment replaces the earlier one.
    std::function<void()> onChange;

    // Asks for a skin archive; the load finishes after this returns.
    void choose();
    // Reads, parses and keeps a copy of the archive at `path`, then makes it current; a failure
    // shows the alert and changes nothing.
    QCoro::Task<> load(QString path);
    // Brings back the kept copy when no skin is current; a missing or damaged copy gives no skin.
    QCoro::Task<> restore();
    // Back to the plain style; the kept copy goes to the trash.
    void clear();

    static QString defaultStoredPath();
    static void showAlert(const QString& informativeText);
    static QString informativeText(const Skin::Failure& failure);
    // The alert text for a copy that could not be saved at `keepAt`, from what its write returned
    // (-1 when it failed or never ran) and the file's error once the saving stopped.
    static QString copyFailureText(const QString& keepAt, qint64 written, qint64 size, QFileDevice::FileError error,
                                   const QString& errorString);

private:
    std::shared_ptr<const Skin> current_;
    QString storedPath_;
    Alert alert_;
};

} // namespace qf
