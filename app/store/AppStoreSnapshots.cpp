// Snapshots and accounts: the snapshot file of each account, its debounced saves and the save at
// quit, and the switch to another account.
#include "app/store/AppStore.h"

#include "app/store/AppStoreParts.h"
#include "core/Snapshot.h"

#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

namespace qf {

using namespace std::chrono_literals;
using storeParts::lastAccountKey;

bool AppStore::isValidAccountKey(std::string_view key)
{
    // The key becomes part of a file name: letters, digits and "-" only.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::filesystem::path AppStore::defaultSnapshotFolder()
{
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) /
           "com.tolvane.quillfern";
}

std::optional<std::filesystem::path> AppStore::snapshotURL(std::string_view account,
                                                           const std::filesystem::path& folder)
{
    if (!isValidAccountKey(account)) {
        return std::nullopt;
    }
    return (folder.empty() ? defaultSnapshotFolder() : folder) / ("snapshot-" + std::string(account) + ".plist");
}

void AppStore::scheduleSave()
{
    if (!account_) {
        return;
    }
    const std::string key = *account_;
    if (saveTask_) {
        saveTask_->cancel();
    }
    saveTask_ = launch([key](QPointer<AppStore> self, TaskHandle handle) -> QCoro::Task<> {
        co_await self->sleep_(handle, 1000ms);
        // Saved before the restored library's songs are back, the file would lose them.
        while (!handle.isCancelled() && self && self->state_.restoringSongs) {
            co_await self->sleep_(handle, 1000ms);
        }
        if (handle.isCancelled() || !self || !Snapshot::isWorthSaving(self->state_)) {
            co_return;
        }
        const std::optional<std::filesystem::path> file = snapshotURL(key, self->snapshotFolder_);
        if (!file) {
            co_return;
        }
        const double now = self->now();
        self->writer_.write(Snapshot::make(key, now, self->state_, now), *file);
    });
}

void AppStore::saveFailed(const std::string& reason)
{
    // Said for every failed save, but at most once a minute: the saves after one usually fail the
    // same way.
    const double since = lastSaveFailureNotice_ ? now() - *lastSaveFailureNotice_ : saveFailureNoticeInterval;
    if (since >= 0 && since < saveFailureNoticeInterval) {
        return;
    }
    lastSaveFailureNotice_ = now();
    send(Action::ShowNotice{"The library cannot be saved. " + reason});
}

void AppStore::saveNow()
{
    // Until the restored library's songs are back, the file holds more than the state: it stays.
    if (!account_ || state_.restoringSongs || !Snapshot::isWorthSaving(state_)) {
        return;
    }
    const std::optional<std::filesystem::path> file = snapshotURL(*account_, snapshotFolder_);
    if (!file) {
        return;
    }
    const double now = this->now();
    writer_.writeLast(Snapshot::make(*account_, now, state_, now), *file, 500ms);
}

void AppStore::switchAccount(const std::string& key)
{
    if (!isValidAccountKey(key)) {
        return;
    }
    const std::optional<std::string> previous = account_;
    account_ = key;
    writer_.setAccount(account_);
    QSettings().setValue(lastAccountKey, QString::fromStdString(key));
    if (previous && *previous != key) {
        // The prepared shuffle holds the previous account's songs.
        likelyShuffle_.clear();
        if (const auto file = snapshotURL(*previous, snapshotFolder_)) {
            writer_.remove(*file);
        }
    }
}

} // namespace qf
