#pragma once

#include "app/shell/AppCommand.h"
#include "core/PlaybackState.h"
#include "platform/tray/TrayHostWatcher.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace qf {

class AppStore;

// The status-bar item: a tray icon showing the application's icon, whose description follows
// playback, with a menu rebuilt from the store's playback state each time it opens. A left click
// asks for the main window. The icon appears once a tray host is there, also one that starts
// later. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT

public:
    StatusItem(AppStore& store, std::function<void(AppCommand)> perform, std::function<void()> clicked,
               std::unique_ptr<TrayHostWatcher> hosts = std::make_unique<TrayHostWatcher>(), QObject* parent = nullptr);

    // Call from a playback observer with the new state.
    void playbackChanged(const PlaybackState& state);
    void menuNeedsUpdate();

    QMenu& menu() { return menu_; }
    // None until a tray host has been seen.
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }
    QIcon icon() const { return icon_; }
    // Whether the icon is in a tray the user can reach.
    bool isShown() const { return tray_ && tray_->isVisible() && hosts_->isHostPresent(); }
    QString accessibilityDescription() const { return description_; }

private:
    void hostsChanged();

    AppStore& store_;
    std::function<void(AppCommand)> perform_;
    std::function<void()> clicked_;
    std::unique_ptr<TrayHostWatcher> hosts_;
    QMenu menu_;
    QIcon icon_;
    QString description_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace qf
