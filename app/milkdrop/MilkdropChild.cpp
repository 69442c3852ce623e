#include "app/milkdrop/MilkdropChild.h"

#include "app/engine/MilkdropRing.h"
#include "app/milkdrop/MilkdropView.h"
#include "app/milkdrop/MilkdropWatchdog.h"
#include "app/milkdrop/ProjectM.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <cstdlib>
#include <fstream>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace qf {
namespace {

const QString frameKey = QStringLiteral("WindowFrames/MilkDrop");

bool openGLAvailable()
{
    QOpenGLContext probe;
    probe.setFormat(MilkdropView::surfaceFormat());
    return probe.create();
}

int runWindow(int argc, char** argv, pid_t parent, std::shared_ptr<MilkdropRing> ring, const ProjectM& api,
              const char* ringPath, const char* presets)
{
    MilkdropView::prepareProcess();
    QGuiApplication application(argc, argv);
    if (!openGLAvailable()) {
        return MilkdropChild::noOpenGLStatus;
    }
    // The stalled thread holds the OpenGL context and cannot be stopped: the process ends at once.
    MilkdropWatchdog watchdog([] { ::_exit(MilkdropChild::unresponsiveStatus); });
    MilkdropView view(std::move(ring), api, presets);
    view.skipPresets(QSettings().value(QString::fromUtf8(MilkdropChild::unresponsivePresetsKey)).toStringList());
    // Written before the preset draws its first frame, since a stalled frame leaves no chance to.
    QObject::connect(&view, &MilkdropView::presetLoaded,
                     [report = MilkdropChild::presetReportPath(ringPath)](const QString& path) {
                         std::ofstream(report, std::ios::trunc) << path.toStdString();
                     });
    view.watchFrames(&watchdog);
    view.setTitle(QStringLiteral("MilkDrop"));
    const QRect saved = QSettings().value(frameKey).toRect();
    if (saved.isValid()) {
        view.setGeometry(saved);
    } else {
        view.resize(800, 480);
        if (const QScreen* screen = view.screen()) {
            view.setPosition(screen->availableGeometry().center() - QPoint(400, 240));
        }
    }
    // The frame is kept as the user leaves it: saved shortly after each move or resize (the player
    // may end the child at any time) and when the window closes; a full-screen frame is not kept.
    const auto saveFrame = [&view] {
        if (!(view.windowStates() & Qt::WindowFullScreen)) {
            QSettings().setValue(frameKey, view.geometry());
        }
    };
    QTimer frameChanged;
    frameChanged.setSingleShot(true);
    frameChanged.setInterval(300);
    QObject::connect(&frameChanged, &QTimer::timeout, saveFrame);
    for (const auto signal :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged}) {
        QObject::connect(&view, signal, &frameChanged, qOverload<>(&QTimer::start));
    }
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, saveFrame);
    view.show();
    view.requestActivate();

    // The kernel ends the child when the player dies; the check stands in where it cannot.
    QTimer parentCheck;
    QObject::connect(&parentCheck, &QTimer::timeout, [parent] {
        if (::getppid() != parent) {
            QCoreApplication::exit(0);
        }
    });
    parentCheck.start(1000);
    return QGuiApplication::exec();
}

} // namespace

void MilkdropChild::run(const char* ringPath, const char* presetsPath,
                        const std::optional<std::filesystem::path>& library)
{
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
        std::exit(0);
    }
    std::shared_ptr<MilkdropRing> ring = MilkdropRing::open(ringPath, false);
    if (!ring || !library) {
        std::exit(missingStatus);
    }
    const std::optional<ProjectM> api = ProjectM::load(*library);
    if (!api) {
        std::exit(missingStatus);
    }
    // Qt wants the program's arguments; the child's own ones mean nothing to it.
    static char name[] = "quillfern";
    static char* arguments[] = {name, nullptr};
    const int status = runWindow(1, arguments, parent, std::move(ring), *api, ringPath, presetsPath);
    std::exit(status);
}

} // namespace qf
