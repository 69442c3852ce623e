/*
 * Starts and stops the MilkDrop visualizer as a child process of the player, which shares audio
 * with it through a ring. toggle() launches the coroutine start(), which checks that a local file
 * plays, finds projectM and offers to download presets when there are none. It then opens the ring
 * and starts this same program with --milkdrop-child; only once the child runs is the ring handed
 * to VisTap. stop(), childEnded() and the playback observer from watch() all drop the child and
 * detach the ring. Environment holds the outside dependencies, so standard() wires the real ones.
 */
#include "app/milkdrop/MilkdropController.h"

#include "app/engine/MilkdropRing.h"
#include "app/engine/VisTap.h"
#include "app/milkdrop/MilkdropChild.h"
#include "app/milkdrop/MilkdropPresetPack.h"
#include "app/milkdrop/MilkdropRingFolder.h"
#include "app/store/AppStore.h"
#include "platform/process/ProgramModules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <QLabel>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>

#include <sys/prctl.h>
#include <unistd.h>

namespace qf {
namespace {

// The file name libraryURL() looks for, beside the program and in its private library folder.
const char* const libraryName = "libprojectM-4.so.4";

// Decoded with Qt's file name encoding, the counterpart of the encodeName call in presetsURL().
QString pathText(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

MilkdropController::Environment MilkdropController::Environment::standard()
{
    // Every field is a function called when it is used, except presetsURL, which is computed once
    // here.
    return Environment{&MilkdropController::libraryURL, MilkdropController::presetsURL(),
                       &MilkdropRingFolder::ringPath,   [] { return QCoreApplication::applicationFilePath(); },
                       &MilkdropPresetPack::packURL,    &MilkdropController::confirmDownload};
}

MilkdropController& MilkdropController::shared()
{
    // Created on first use and never deleted, so this instance's destructor does not run at
    // program exit.
    static MilkdropController* controller = new MilkdropController(Environment::standard());
    return *controller;
}

MilkdropController::MilkdropController(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment))
{}

MilkdropController::~MilkdropController()
{
    stop();
}

std::filesystem::path MilkdropController::presetsURL()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The presets live in a folder under the application's writable data location.
    return std::filesystem::path(QFile::encodeName(data).toStdString()) / "MilkDrop Presets";
}

std::optional<std::filesystem::path> MilkdropController::libraryURL()
{
    // Beside the program, or in its private library folder (lib/quillfern under the prefix); found
    // without an application object, so the child can ask before it has one.
    const std::filesystem::path folder = programFolder();
    // With no program folder there is nothing to search.
    if (folder.empty()) {
        return std::nullopt;
    }
    for (const std::filesystem::path& library : {folder / libraryName, privateLibraryFolder() / libraryName}) {
        std::error_code error;
        // The error_code overload keeps a path that cannot be checked from throwing; such a path
        // counts as absent.
        if (std::filesystem::is_regular_file(library, error)) {
            return library;
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> MilkdropController::hasPresets() const
{
    // The folder scan runs on a pool thread, and the coroutine awaits the future of the shared
    // promise, so the GUI thread is not blocked by the scan.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    QThreadPool::globalInstance()->start([promise, folder = environment_.presetsURL] {
        promise->addResult(MilkdropPresetPack::hasPresets(folder));
        promise->finish();
    });
    const bool found = co_await future;
    co_return found;
}

std::unique_ptr<QMessageBox> MilkdropController::downloadAlert()
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setText(QStringLiteral("Download MilkDrop presets?"));
    alert->setInformativeText(QStringLiteral(
        "MilkDrop draws with community presets. Quillfern downloads projectM's \"Cream of the Crop\" pack from "
        "GitHub once (about 32 MB, 110 MB unpacked) and keeps it in Quillfern's data folder."));
    QPushButton* download = alert->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(download);
    // Without an icon the box sizes its wrapped text to a narrow column; give the texts a width.
    for (QLabel* label : alert->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            // Each non-empty label gets at least the width of its text on one line, capped at
            // alertTextWidth: short texts stay on one line and long ones wrap at that width.
            label->setMinimumWidth(std::min(alertTextWidth, label->fontMetrics().horizontalAdvance(label->text())));
        }
    }
    return alert;
}

bool MilkdropController::confirmDownload()
{
    const std::unique_ptr<QMessageBox> alert = downloadAlert();
    alert->exec();
    // Only a click on Download, the default button, counts as yes.
    return alert->clickedButton() == alert->defaultButton();
}

bool MilkdropController::isRunning() const
{
    // A child that is still starting counts as running.
    return child_ && child_->state() != QProcess::NotRunning;
}

void MilkdropController::toggle(AppStore& store)
{
    if (isRunning()) {
        stop();
        return;
    }
    // A second start during the download would ask again and download twice.
    if (downloading_) {
        return;
    }
    // The controller is checked before start() runs, and the store stays a QPointer that start()
    // checks at each use.
    startTask_ = TaskHandle::launch([self = QPointer(this), store = QPointer(&store)](TaskHandle) -> QCoro::Task<> {
        if (self) {
            co_await self->start(store);
        }
    });
}

void MilkdropController::stop()
{
    if (QProcess* process = child_) {
        if (process->state() == QProcess::NotRunning) {
            // A child that has already ended only needs its object freed.
            process->deleteLater();
        } else {
            // The process object goes once the child has ended; until then it reaps the child.
            connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->terminate();
        }
    }
    // Cleared at once, so isRunning() is false and this child's later finished signal finds
    // nothing to delete in childEnded().
    child_ = nullptr;
    // Without a ring the tap no longer writes audio for the child.
    VisTap::shared().setRing(nullptr);
}

void MilkdropController::childEnded()
{
    if (isRunning()) {
        return; // an older child ended after a newer one started
    }
    if (child_) {
        // deleteLater rather than delete, since this runs from the process object's own finished
        // signal.
        child_->deleteLater();
    }
    child_ = nullptr;
    VisTap::shared().setRing(nullptr);
}

void MilkdropController::presetDidNotRespond(const std::filesystem::path& report)
{
    // A missing or empty report reads as an empty string, and then nothing is added to the list.
    std::ifstream file(report);
    const std::string preset{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!preset.empty()) {
        QSettings settings;
        const QString key = QString::fromUtf8(MilkdropChild::unresponsivePresetsKey);
        QStringList presets = settings.value(key).toStringList();
        // Each preset goes into the list once; the child reads this list at start and leaves those
        // presets out.
        if (!presets.contains(QString::fromStdString(preset))) {
            presets.push_back(QString::fromStdString(preset));
            settings.setValue(key, presets);
        }
    }
    // store_ is the store given to the latest start(); the notice is sent only while that store is
    // still set.
    if (store_) {
        store_->send(Action::ShowNotice{presetStalledNotice});
    }
}

void MilkdropController::watch(AppStore& store)
{
    // Observers are only appended here, so this flag keeps one per controller.
    if (watching_) {
        return;
    }
    watching_ = true;
    store.playbackObservers.push_back([self = QPointer(this)](const PlaybackState& playback) {
        // A change to no track or to a catalog track ends the child; a change between local tracks
        // leaves it running.
        if (self && (!playback.current || !playback.current->ref().isLocal())) {
            self->stop();
        }
    });
}

QCoro::Task<> MilkdropController::start(QPointer<AppStore> store)
{
    // Both helpers read the coroutine's own store parameter, which lives in the coroutine frame
    // across each co_await.
    const auto notify = [&store](Action action) {
        if (store) {
            store->send(std::move(action));
        }
    };
    // The track may change while the start waits; MilkDrop is for local files only, and a child
    // started for another track would run on until the next change of playback.
    const auto playsLocalFile = [&store] {
        if (!store) {
            return false;
        }
        const std::optional<Track>& current = store->state().playback.current;
        return current && current->ref().isLocal();
    };
    if (!playsLocalFile()) {
        co_return;
    }
    // Checked before the presets, so that no download is offered when projectM cannot run.
    if (!environment_.libraryURL()) {
        notify(Action::ShowNotice{"MilkDrop needs libprojectM, which this build does not include."});
        co_return;
    }
    const bool presets = co_await hasPresets();
    if (!presets) {
        // The track is checked again after the dialog, since it may change while the dialog is
        // open; a change before it skips the dialog altogether.
        if (!playsLocalFile() || !environment_.confirmDownload() || !playsLocalFile()) {
            co_return;
        }
        // Set for the whole download, so that toggle() ignores further starts while isRunning() is
        // still false.
        downloading_ = true;
        notify(Action::ShowNotice{"Downloading MilkDrop presets\u2026"});
        // The default reason stands when packURL() gives nothing, which reports that case as a
        // failed download.
        std::optional<std::string> reason = "the download address is not an http or https origin";
        if (const std::optional<QUrl> url = environment_.packURL()) {
            reason = co_await MilkdropPresetPack::download(network_, *url, environment_.presetsURL);
        }
        downloading_ = false;
        if (reason) {
            notify(Action::ShowNotice{"Presets could not be downloaded: " + *reason});
            co_return;
        }
        // Clears the downloading notice.
        notify(Action::DismissNotice{});
    }
    // The download can take long, so the track is checked once more before anything is opened or
    // started.
    if (!playsLocalFile()) {
        co_return;
    }

    const std::optional<std::filesystem::path> ringPath = environment_.ringPath();
    // The ring is opened here with true and by the child with false; without a ring path there is
    // nothing to share.
    std::shared_ptr<MilkdropRing> ring = ringPath ? MilkdropRing::open(*ringPath, true) : nullptr;
    if (!ring) {
        notify(Action::ShowNotice{"MilkDrop could not start: there is no private folder to share the audio with it."});
        co_return;
    }
    // The child is this same program started again, and main hands its --milkdrop-child arguments
    // to the child module.
    const QString executable = environment_.executable();
    if (executable.isEmpty()) {
        notify(Action::ShowNotice{"MilkDrop could not start."});
        co_return;
    }
    auto* process = new QProcess(this);
    process->setProgram(executable);
    // The order matches main's check: argv[2] is the ring path and argv[3] the presets folder.
    process->setArguments({QStringLiteral("--milkdrop-child"), pathText(*ringPath), pathText(environment_.presetsURL)});
    // Forwarded, so an unread pipe can never stall the child.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The child ends with the player from the moment it is forked, before it can ask for that itself:
    // the kernel sends the signal when this thread ends, and it is the main thread.
    process->setChildProcessModifier([player = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the player ended between the fork and prctl, no signal will ever come, so the child
        // leaves at once.
        if (::getppid() != player) {
            ::_exit(0);
        }
    });
    const std::filesystem::path report = MilkdropChild::presetReportPath(*ringPath);
    std::error_code ignored;
    std::filesystem::remove(report, ignored); // an earlier child's report names no preset of this one
    // A normal exit with status 4 means the watchdog ended a stalled frame, and the report names
    // the preset to skip next time; every ending then goes through childEnded().
    connect(process, &QProcess::finished, this, [this, report](int status, QProcess::ExitStatus how) {
        if (how == QProcess::NormalExit && status == MilkdropChild::unresponsiveStatus) {
            presetDidNotRespond(report);
        }
        childEnded();
    });
    // Kept so that presetDidNotRespond() can send its notice after start() has returned.
    store_ = store;
    if (store) {
        watch(*store);
    }
    process->start();
    // Blocks the GUI thread until the child runs or fails; on failure the ring opened above is
    // released with this frame.
    if (!process->waitForStarted()) {
        delete process;
        notify(Action::ShowNotice{"MilkDrop could not start."});
        co_return;
    }
    // Only a child that started is recorded and given the ring, so isRunning() and VisTap change
    // together.
    child_ = process;
    VisTap::shared().setRing(std::move(ring));
}

} // namespace qf
