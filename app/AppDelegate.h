#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace qf {

class AppCommands;
class AppStore;
class KeyMonitor;
class MainWindow;
class StatusItem;
class MprisNowPlayingCenter;
class SnapshotPreload;

// Owns the long-lived objects of the process and runs the launch sequence: restore the last
// snapshot, show the main window, and start everything that can wait until the first frame has
// been drawn.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    AppDelegate(QStringList arguments, SnapshotPreload& preload, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    AppStore& store() { return *store_; }
    MainWindow* window() const { return window_.get(); }

private:
    void afterFirstFrame();
    void showMainWindow();

    QStringList arguments_;
    SnapshotPreload& preload_;
    std::unique_ptr<MprisNowPlayingCenter> nowPlayingCenter_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<AppCommands> commands_;
    KeyMonitor* keyMonitor_ = nullptr;
    std::unique_ptr<StatusItem> statusItem_;
};

} // namespace qf
