#pragma once

#include "app/shell/AppCommand.h"
#include "core/PlaybackState.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

namespace qf {

class AppStore;

// The status-bar item: a tray icon whose symbol and description follow playback, and a menu rebuilt
// from the store's playback state each time it opens. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT

public:
    StatusItem(AppStore& store, std::function<void(AppCommand)> perform, QObject* parent = nullptr);

    // Call from a playback observer with the new state.
    void playbackChanged(const PlaybackState& state);
    void menuNeedsUpdate();

    QMenu& menu() { return menu_; }
    QSystemTrayIcon& trayIcon() { return tray_; }
    const QString& symbolName() const { return symbolName_; }
    QString accessibilityDescription() const { return tray_.toolTip(); }

private:
    static QIcon symbol(bool filled);

    AppStore& store_;
    std::function<void(AppCommand)> perform_;
    QMenu menu_;
    QSystemTrayIcon tray_;
    QString symbolName_;
};

} // namespace qf
