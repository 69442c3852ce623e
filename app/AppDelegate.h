#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace qf {

class MainWindow;

// Owns the long-lived objects of the process and runs the launch sequence: main window first,
// then everything that can wait until the first frame has been drawn.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QStringList arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    MainWindow* window() const { return window_.get(); }

private:
    void afterFirstFrame();

    QStringList arguments_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace qf
