/*
 * Sets up the main window's frame and reports two moments: the first paint, caught by an event
 * filter the window installs on itself and removes after one use, and each close that ends up
 * accepted.
 */
#include "app/shell/MainWindow.h"

#include "app/ui/frame/Theme.h"

#include <QCloseEvent>
#include <QEvent>
#include <QTimer>

namespace qf {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quillfern"));
    resize(defaultWidth, defaultHeight);
    setMinimumSize(minimumWidth, minimumHeight);
    Theme::paintWindow(*this, Theme::canvas());

    // Filtering its own events lets eventFilter see the first Paint before the window handles it.
    installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Paint && !firstFrameSeen_) {
        firstFrameSeen_ = true;
        removeEventFilter(this);
        // The backing store is flushed right after this paint; report in the next pass.
        QTimer::singleShot(0, this, &MainWindow::firstFrameDrawn);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // A close that was ignored leaves the window open, so closed is not emitted for it.
    if (event->isAccepted()) {
        emit closed();
    }
}

} // namespace qf
