#pragma once

#include <QMainWindow>

namespace qf {

// The main window's frame: size, minimum size, title and canvas colour; its content is the root
// view the application delegate sets. It tells once when its first frame has been drawn, and each
// time it is closed.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 760;
    static constexpr int minimumWidth = 820;
    static constexpr int minimumHeight = 520;

    explicit MainWindow(QWidget* parent = nullptr);

signals:
    // Emitted once, in the event-loop pass after the one that painted the first frame.
    void firstFrameDrawn();
    // The user closed the window (it is hidden, not destroyed).
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool firstFrameSeen_ = false;
};

} // namespace qf
