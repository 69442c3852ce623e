#include "app/diagnostics/MeasurementRun.h"
#include "app/milkdrop/MilkdropChildModule.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/CommandLine.h"
#include "app/shell/ErrorTracking.h"
#include "app/shell/FontWarmUp.h"
#include "app/shell/InstallationCheck.h"
#include "app/shell/QuitSignals.h"
#include "app/shell/SettingsFiles.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/UserDefaults.h"
#include "app/store/AppStore.h"
#include "app/store/SnapshotPreload.h"
#include "app/ui/frame/AppIcon.h"
#include "app/ui/frame/Theme.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/process/InteractiveThread.h"
#include "platform/signpost/Signposter.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    // First, while no other thread runs: no program this one starts may inherit the user's tokens.
    qf::MusicTokens::takeFromEnvironment();
    const std::vector<std::string> commandLine(argv, argv + argc);
    // Answered before anything starts, so they work without a display.
    switch (qf::CommandLine::request(commandLine)) {
    case qf::CommandLine::Request::help:
        std::fputs(qf::CommandLine::helpText().c_str(), stdout);
        return 0;
    case qf::CommandLine::Request::version:
        std::fputs(qf::CommandLine::versionText().c_str(), stdout);
        return 0;
    case qf::CommandLine::Request::checkInstall: {
        const qf::InstallationCheck::Report report = qf::InstallationCheck::run();
        std::fputs(report.text.c_str(), stdout);
        return report.complete ? 0 : 1;
    }
    case qf::CommandLine::Request::run:
        break;
    }
    if (const std::optional<std::string> unknown = qf::CommandLine::unknownArgument(commandLine)) {
        std::fputs(qf::CommandLine::unknownArgumentText(*unknown).c_str(), stderr);
        return 2;
    }
    qf::Signposter& signposter = qf::Signposter::shared();
    const qf::Signposter::IntervalId launch = signposter.beginInterval("Launch");
    QCoreApplication::setOrganizationName(QStringLiteral("tolvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillfern"));
    // Before the first settings are read, in the MilkDrop child too: a FIFO in their place would hold that read for
    // ever.
    const QString settingsNotice = qf::SettingsFiles::setAsideUnreadable();
    qf::UserDefaults::registerDefaults({{QStringLiteral("ApplePersistenceIgnoreState"), true}});
    if (argc >= 4 && std::string_view(argv[1]) == "--milkdrop-child") {
        qf::MilkdropChildModule::run(argv[2], argv[3]);
    }
    // This thread draws every frame: its wake-ups should not wait behind other work on its core.
    qf::InteractiveThread::markCurrent();

    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    // A measurement run leaves the user's own instance and its crash reports alone.
    const bool measurement = qf::MeasurementRun::isMeasurementRun(arguments);
    if (!settingsNotice.isEmpty()) {
        qWarning("%s", qPrintable(settingsNotice));
    }
    qf::ErrorTracking::start();
    const QString lastAccount = qf::UserDefaults::value(QStringLiteral("lastAccount")).toString();
    qf::SnapshotPreload preload(lastAccount.isEmpty() ? std::nullopt : std::optional(lastAccount.toStdString()));

    QApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Every window, and the desktop's view of them, carries the installed entry's name and icon;
    // the icon's other sizes come once the first frame is drawn.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(qf::AppIcon::name));
    QApplication::setWindowIcon(qf::AppIcon::firstFrameIcon());
    qf::SingleInstance instance;
    if (!measurement && !instance.claim()) {
        return 0;
    }
    // Only the process that owns the instance sends what earlier runs left.
    if (!measurement) {
        qf::ErrorTracking::sendPendingReports();
    }
    // Fonts need the application object, so the warm-up starts right after it.
    const std::jthread fontWarmUp = qf::FontWarmUp::start();
    qf::Theme::applyToApplication(application);

    qf::AppDelegate delegate(QCoreApplication::arguments(), preload, launch);
    QObject::connect(&instance, &qf::SingleInstance::activationRequested, &delegate, &qf::AppDelegate::activate);
    qf::QuitSignals quitSignals;
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationDidFinishLaunching();
    if (!settingsNotice.isEmpty()) {
        delegate.store().send(qf::Action::ShowNotice{settingsNotice.toStdString()});
    }
    return QApplication::exec();
}
