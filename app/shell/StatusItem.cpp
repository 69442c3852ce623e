/*
 * Owns the tray icon, its context menu and a watcher of tray hosts. The constructor rebuilds the
 * menu whenever it is about to show, follows host changes, takes the tooltip text from the store's
 * current playback and then makes the icon if a host is already present. The description is kept
 * even without an icon, so the icon gets the current one when it is made.
 */
#include "app/shell/StatusItem.h"

#include "app/shell/MainMenu.h"
#include "app/shell/StatusMenu.h"
#include "app/store/AppStore.h"
#include "app/ui/frame/AppIcon.h"

namespace qf {

StatusItem::StatusItem(AppStore& store, std::function<void(AppCommand)> perform, std::function<void()> clicked,
                       std::unique_ptr<TrayHostWatcher> hosts, QObject* parent)
    : QObject(parent), store_(store), perform_(std::move(perform)), clicked_(std::move(clicked)),
      hosts_(std::move(hosts)), icon_(AppIcon::icon())
{
    connect(&menu_, &QMenu::aboutToShow, this, &StatusItem::menuNeedsUpdate);
    connect(hosts_.get(), &TrayHostWatcher::hostsChanged, this, &StatusItem::hostsChanged);
    // Setting the description first gives the icon its proper tooltip when hostsChanged makes it
    // below.
    playbackChanged(store_.state().playback);
    hostsChanged();
}

void StatusItem::hostsChanged()
{
    // Without a host nothing changes; an icon made earlier is kept.
    if (!hosts_->isHostPresent()) {
        return;
    }
    if (tray_) {
        // A host that restarted knows nothing of the icon: register it again.
        tray_->hide();
        tray_->show();
        return;
    }
    // Made only now: the tray icon settles on the kind of host there is when it is made.
    tray_ = std::make_unique<QSystemTrayIcon>(icon_);
    tray_->setToolTip(description_);
    tray_->setContextMenu(&menu_);
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger, a plain activation, asks for the main window; other reasons such as a
        // context-menu request are ignored.
        if (reason == QSystemTrayIcon::Trigger && clicked_) {
            clicked_();
        }
    });
    tray_->show();
}

void StatusItem::playbackChanged(const PlaybackState& state)
{
    description_ = QString::fromStdString(StatusMenu::accessibilityDescription(state));
    if (tray_) {
        tray_->setToolTip(description_);
    }
}

void StatusItem::menuNeedsUpdate()
{
    // Actions from the last opening are cleared first, so entries never pile up over openings.
    menu_.clear();
    for (const auto& entry : StatusMenu::entries(store_.state().playback)) {
        // A null entry stands for a separator.
        if (!entry) {
            menu_.addSeparator();
            continue;
        }
        QAction* action = menu_.addAction(QString::fromStdString(MainMenu::menuText(entry->title)));
        // An entry without a command is shown but disabled.
        if (!entry->command) {
            action->setEnabled(false);
            continue;
        }
        // The command is copied into the lambda, so it stays valid after the entries list is gone.
        const AppCommand command = *entry->command;
        connect(action, &QAction::triggered, this, [this, command] {
            // With no perform callback, choosing an entry does nothing.
            if (perform_) {
                perform_(command);
            }
        });
    }
}

} // namespace qf
