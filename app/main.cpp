#include "app/AppDelegate.h"
#include "app/ErrorTracking.h"
#include "app/MainWindow.h"
#include "app/MilkdropChild.h"
#include "app/QuitSignals.h"
#include "app/SnapshotPreload.h"
#include "platform/signpost/Signposter.h"

#include <QApplication>
#include <QSettings>

#include <string_view>

int main(int argc, char** argv)
{
    qf::Signposter& signposter = qf::Signposter::shared();
    const qf::Signposter::IntervalId launch = signposter.beginInterval("Launch");
    if (argc >= 4 && std::string_view(argv[1]) == "--milkdrop-child") {
        qf::MilkdropChild::run(argv[2], argv[3]);
    }

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tolvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillfern"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The error reporter names its folders after the application, so it starts once they are set.
    qf::ErrorTracking::start();

    const QString lastAccount = QSettings().value(QStringLiteral("lastAccount")).toString();
    qf::SnapshotPreload preload(lastAccount.isEmpty() ? std::nullopt : std::optional(lastAccount.toStdString()));

    qf::AppDelegate delegate(QCoreApplication::arguments(), preload);
    qf::QuitSignals quitSignals;
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationDidFinishLaunching();
    QObject::connect(delegate.window(), &qf::MainWindow::firstFrameDrawn,
                     [&signposter, launch] { signposter.endInterval("Launch", launch); });
    return QApplication::exec();
}
