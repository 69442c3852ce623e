/*
 * Shows the main window centred on the primary screen's free area and waits for its first drawn
 * frame. When the arguments include --first-frame-exit, that frame prints the time since process
 * start and ends the app.
 */
#include "app/AppDelegate.h"

#include "app/MainWindow.h"
#include "platform/process/ProcessStart.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>

namespace qf {

AppDelegate::AppDelegate(QStringList arguments, QObject* parent) : QObject(parent), arguments_(std::move(arguments)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    window_ = std::make_unique<MainWindow>();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    // Single-shot, so later frames never call afterFirstFrame again.
    connect(window_.get(), &MainWindow::firstFrameDrawn, this, &AppDelegate::afterFirstFrame, Qt::SingleShotConnection);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void AppDelegate::afterFirstFrame()
{
    if (arguments_.contains(QStringLiteral("--first-frame-exit"))) {
        // Seconds since process start, truncated to whole milliseconds: 1.2349 s prints 1234.
        const auto milliseconds = static_cast<long long>(std::trunc(ProcessStart::secondsSince() * 1000.0));
        std::printf("FIRST_FRAME_MS %lld\n", milliseconds);
        // Flushed before quitting so a reader on a pipe gets the line.
        std::fflush(stdout);
        QCoreApplication::quit();
        return;
    }
}

} // namespace qf
