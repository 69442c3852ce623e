#include "app/skin/SkinLibrary.h"

#include "core/RegularFile.h"
#include "platform/image/QtSkinImageDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QMessageBox>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

namespace qf {
namespace {

// A parsed skin, or the text of what went wrong.
struct Outcome {
    std::shared_ptr<const Skin> skin;
    QString failure;
};

Outcome failed(QString text)
{
    return {nullptr, std::move(text)};
}

// Reads the archive, parses it and, when `keepAt` is given, writes an exact copy there; stops at
// the first failure, so a skin that does not parse is never kept.
Outcome readSkin(const QString& path, const std::string& name, const QString& keepAt)
{
    // Opened without blocking and read only when it is a regular file: a FIFO would hold the read
    // (and the thread it runs on) for ever.
    const RegularFile opened = RegularFile::open(QFile::encodeName(path).toStdString(), RegularFile::Links::follow);
    if (opened.outcome() == RegularFile::Outcome::missing) {
        return failed(QStringLiteral("The file does not exist."));
    }
    if (opened.outcome() != RegularFile::Outcome::opened) {
        return failed(QStringLiteral("The file was not read: %1").arg(QString::fromStdString(opened.refusal())));
    }
    QFile file;
    if (!file.open(opened.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return failed(file.errorString());
    }
    const QString notAnArchive = SkinLibrary::informativeText(Skin::Failure(Skin::Failure::Kind::notAnArchive));
    if (file.size() > SkinLibrary::maxArchiveBytes) {
        return failed(notAnArchive);
    }
    // Read one byte past the cap, in case the file grew since its size was taken.
    const QByteArray bytes = file.read(SkinLibrary::maxArchiveBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return failed(file.errorString());
    }
    if (bytes.size() > SkinLibrary::maxArchiveBytes) {
        return failed(notAnArchive);
    }
    std::shared_ptr<const Skin> skin;
    try {
        skin = std::make_shared<const Skin>(name, SkinArchive::Bytes(bytes.begin(), bytes.end()), QtSkinImageDecoder());
    } catch (const Skin::Failure& failure) {
        return failed(SkinLibrary::informativeText(failure));
    } catch (const std::exception& error) {
        return failed(QString::fromUtf8(error.what()));
    }
    if (!keepAt.isEmpty()) {
        if (!QDir().mkpath(QFileInfo(keepAt).absolutePath())) {
            return failed(QStringLiteral("The folder for %1 could not be created.").arg(keepAt));
        }
        // The copy replaces the kept one only once it is written whole, so a failure keeps the old.
        QSaveFile copy(keepAt);
        const bool opened = copy.open(QIODevice::WriteOnly);
        const qint64 written = opened ? copy.write(bytes) : -1;
        if (!opened || written != bytes.size() || !copy.commit()) {
            return failed(
                SkinLibrary::copyFailureText(keepAt, written, bytes.size(), copy.error(), copy.errorString()));
        }
    }
    return {std::move(skin), {}};
}

QFuture<Outcome> inBackground(std::function<Outcome()> work)
{
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    QFuture<Outcome> future = promise->future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

SkinLibrary& SkinLibrary::shared()
{
    static SkinLibrary* instance = new SkinLibrary(defaultStoredPath(), showAlert);
    return *instance;
}

SkinLibrary::SkinLibrary(QString storedPath, Alert alert, QObject* parent)
    : QObject(parent), storedPath_(std::move(storedPath)), alert_(std::move(alert))
{}

QString SkinLibrary::defaultStoredPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/skin.wsz");
}

void SkinLibrary::choose()
{
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose a classic Winamp 2 skin (.wsz)."), QString(),
                                     QStringLiteral("Winamp 2 skins (*.wsz *.WSZ *.zip *.ZIP)"));
    if (path.isEmpty()) {
        return;
    }
    load(path);
}

QCoro::Task<> SkinLibrary::load(QString path)
{
    QPointer<SkinLibrary> self(this);
    const std::string name = QFileInfo(path).completeBaseName().toStdString();
    // Made before the await: temporaries inside an awaited expression are not safe with this compiler.
    const QFuture<Outcome> reading =
        inBackground([path, name, keepAt = storedPath_] { return readSkin(path, name, keepAt); });
    Outcome outcome = co_await reading;
    if (!self) {
        co_return;
    }
    if (!outcome.skin) {
        self->alert_(outcome.failure);
        co_return;
    }
    self->current_ = std::move(outcome.skin);
    if (self->onChange) {
        self->onChange();
    }
}

QCoro::Task<> SkinLibrary::restore()
{
    if (current_) {
        co_return;
    }
    QPointer<SkinLibrary> self(this);
    const QFuture<Outcome> reading = inBackground([path = storedPath_] { return readSkin(path, "Saved", QString()); });
    Outcome outcome = co_await reading;
    if (!self || !outcome.skin) {
        co_return;
    }
    self->current_ = std::move(outcome.skin);
    if (self->onChange) {
        self->onChange();
    }
}

void SkinLibrary::clear()
{
    current_.reset();
    // Qt moves the file into the working folder when it cannot make the user's trash, so the trash
    // is made first. Without one the copy is removed, so the old skin does not come back at the
    // next launch.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    if (!QDir().mkpath(trash + "/files") || !QDir().mkpath(trash + "/info") || !QFile::moveToTrash(storedPath_)) {
        QFile::remove(storedPath_);
    }
    if (onChange) {
        onChange();
    }
}

void SkinLibrary::showAlert(const QString& informativeText)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("That skin could not be loaded"),
                    QStringLiteral("That skin could not be loaded"), QMessageBox::Ok);
    box.setInformativeText(informativeText);
    box.exec();
}

QString SkinLibrary::copyFailureText(const QString& keepAt, qint64 written, qint64 size, QFileDevice::FileError error,
                                     const QString& errorString)
{
    // A write cut short sets no error of its own: the disk or the user's quota ran out.
    const bool cutShort = written >= 0 && written < size && error == QFileDevice::NoError;
    const QString reason = cutShort ? QStringLiteral("it could not be written whole, so the disk may be full. Make "
                                                     "room on it, then choose the skin again.")
                                    : errorString + QStringLiteral(". Check that the folder can be written to, then "
                                                                   "choose the skin again.");
    return QStringLiteral("The skin could not be saved to %1: %2").arg(QDir::toNativeSeparators(keepAt), reason);
}

QString SkinLibrary::informativeText(const Skin::Failure& failure)
{
    switch (failure.kind()) {
    case Skin::Failure::Kind::notAnArchive:
        return QStringLiteral("It is not a .wsz file. A classic skin is a zip of bitmaps.");
    case Skin::Failure::Kind::modernSkin:
        return QStringLiteral("This is a modern Winamp skin. Quillfern draws classic Winamp 2 skins only.");
    case Skin::Failure::Kind::empty:
        return QStringLiteral("No skin bitmaps were found inside.");
    case Skin::Failure::Kind::archive:
        break;
    }
    return QStringLiteral("The archive is damaged: %1.").arg(QString::fromStdString(failure.archiveText()));
}

} // namespace qf
