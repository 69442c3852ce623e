#pragma once

#include "core/PlaybackState.h"
#include "platform/signpost/Signposter.h"

#include <QObject>
#include <QStringList>

class QWidget;

#include <memory>

namespace qf {

class AppCommands;
class AppUiStore;
class AppStore;
class FrameAutosave;
class KeyMonitor;
class MainWindow;
class MiniPlayerController;
class MprisNowPlayingCenter;
class NotchPlayerController;
class SnapshotPreload;
class StatusItem;
class UpdateController;

// Owns the long-lived objects of the process and runs the launch sequence: restore the last
// snapshot, show the main window, and start everything that can wait until the first frame has
// been drawn.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    AppDelegate(QStringList arguments, SnapshotPreload& preload, Signposter::IntervalId launchInterval,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Another launch asked for this one: bring the main window to the front.
    void activate();

    AppStore& store() { return *store_; }
    MainWindow* window() const { return window_.get(); }

private:
    void afterFirstFrame();
    // The rest of the start, once the restored songs are in: their decode competes with nothing else.
    void afterRestore();
    // Loads that failed go again when the network comes back or the application becomes active.
    void retryWhenLoadsMaySucceed();
    // Hands the restored library's songs, albums and artists to the store once the preload has
    // decoded them, then goes on with afterRestore; at once when nothing is being restored.
    void readRestoredLibrary();
    void showMainWindow();
    // A left click on the status item: the main window comes forward, or goes when it is in front.
    void toggleMainWindow();
    bool isTrayIconShown() const;
    // Quits when the user closed the last window that could bring the others back.
    void windowClosed(const QWidget& window);
    // Lets the menu-bar self-test rebuild and use the status menu without a tray host.
    void installStatusItemHook();
    void playbackChanged(const PlaybackState& state);
    void toggleMiniPlayer();
    void toggleNotchPlayer();
    void openNotchPlayer();

    QStringList arguments_;
    SnapshotPreload& preload_;
    Signposter::IntervalId launchInterval_;
    std::unique_ptr<MprisNowPlayingCenter> nowPlayingCenter_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<UpdateController> updaterController_;
    std::unique_ptr<AppUiStore> uiStore_;
    std::unique_ptr<MainWindow> window_;
    FrameAutosave* windowFrame_ = nullptr;
    std::unique_ptr<AppCommands> commands_;
    KeyMonitor* keyMonitor_ = nullptr;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<MiniPlayerController> miniPlayer_;
    std::unique_ptr<NotchPlayerController> notchPlayer_;
    bool restoreEnded_ = false;
};

} // namespace qf
