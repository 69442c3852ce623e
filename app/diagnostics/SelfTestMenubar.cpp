/*
 * Tests the status-item menu against live playback. It copies the installed menu hook and plays
 * the first two songs, then checks that the menu names and describes the first. It triggers the
 * menu's Pause, Next and Play items, watching both the state and the engine report. The menu is
 * read again through StatusItemReading after each step. songs.at throws when fewer than two songs
 * are given, and the run ends by toggling playback.
 */
#include "app/diagnostics/SelfTest.h"

#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/PlaybackVerdicts.h"
#include "app/diagnostics/StatusItemHook.h"
#include "app/diagnostics/StatusItemReading.h"
#include "app/store/AppStore.h"

#include <QAction>

namespace qf {
namespace {

QAction* itemTitled(const QMenu& menu, const QString& title)
{
    // Takes the title's position among the menu's titles and returns the action at that same
    // index, so titlesOf must list one title per action in menu order; an absent title (-1) gives
    // null.
    const qsizetype index = StatusItemReading::titlesOf(menu).indexOf(title);
    return index < 0 ? nullptr : menu.actions().at(index);
}

// Formats titles for a failure message, e.g. Play and Quit become ["Play", "Quit"].
QString listed(const QStringList& titles)
{
    QStringList quoted;
    for (const QString& title : titles) {
        quoted.push_back(QLatin1Char('"') + title + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

} // namespace

QCoro::Task<> SelfTest::menubar(AppStore& store, std::vector<Track> songs, Checks& checks)
{
    const std::optional<StatusItemHook>& installed = StatusItemHook::installed();
    if (!installed || !installed->menu || !installed->rebuild) {
        checks.check("status item exists", false);
        co_return;
    }
    const StatusItemHook hook = *installed;
    const Track& first = songs.at(0);
    const Track& second = songs.at(1);
    const StatusItemReading before = StatusItemReading::read(hook);
    // Where the desktop has no tray the item cannot show, whatever the application does.
    if (!before.trayHost) {
        checks.notes.push_back("no system tray on this desktop: the status item cannot show");
    }
    checks.check("status item exists", before.exists());

    // Plays the two songs from index 0; waitForAudio gives nothing when no audio is heard in time.
    store.send(Action::Play{{first, second}, 0, std::nullopt});
    const std::optional<double> heard = co_await BenchMode::waitForAudio(store);
    checks.check("song plays", heard.has_value());
    checks.check("state shows playing once audio runs", store.state().playback.status == PlaybackStatus::playing);

    const StatusItemReading playing = StatusItemReading::read(hook);
    checks.check("menu names the song", playing.namesSong(first));
    checks.check("menu has Pause, Next, Previous, Mini Player, Show, Quit", playing.offersPlayingItems());
    checks.check("button describes the song", playing.describes(first));

    // Without a Pause item the run stops with one failing check naming what the menu held, e.g.
    // menu items: ["Play", "Quit"], status paused.
    QAction* pause = hook.menu ? itemTitled(*hook.menu, QStringLiteral("Pause")) : nullptr;
    if (!pause) {
        const std::string status(rawValue(store.state().playback.status));
        checks.check("menu items: " + listed(playing.titles).toStdString() + ", status " + status, false);
        co_return;
    }
    pause->trigger();
    checks.check("Pause shows paused at once", PlaybackVerdicts::showsPaused(store.state().playback));
    // The state shows paused at once, but the engine follows later, so its report is polled for up
    // to 8 s.
    const bool enginePaused =
        co_await waitUntil(8, [&store] { return PlaybackVerdicts::enginePaused(store.engine().report()); });
    checks.check("MusicKit pauses", enginePaused);

    checks.check("menu offers Play", StatusItemReading::read(hook).offers(QStringLiteral("Play")));

    if (QAction* next = hook.menu ? itemTitled(*hook.menu, QStringLiteral("Next")) : nullptr) {
        next->trigger();
    }
    // Next keeps a paused player paused: the menu's Play starts it, and the second song must then
    // be heard, not only named by the engine.
    StatusItemReading::read(hook);
    // When no Play item is found nothing is triggered, and the wait below then fails the Next
    // check.
    if (QAction* play = hook.menu ? itemTitled(*hook.menu, QStringLiteral("Play")) : nullptr) {
        play->trigger();
    }
    // Named before the await: GCC 12 destroys a lambda temporary of an awaited call twice.
    std::function<bool(const EngineReport&)> secondPlays =
        [title = std::string(second.title())](const EngineReport& report) {
            return PlaybackVerdicts::plays(report, title);
        };
    const bool secondPlayed = co_await BenchMode::waitForSound(store, std::move(secondPlays));
    checks.check("Next plays the second song", secondPlayed);
    // Toggles playback once more, which pauses the second song when it is playing.
    store.send(Action::TogglePlayPause{});
}

} // namespace qf
